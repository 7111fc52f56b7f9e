// The open results of the ten cursor areas: a select's column descriptor,
// its fetch buffer and its BLOB-column block, built in the area after the
// statement text, and the requests that fetch, change and close them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine.hpp"

namespace dbsrv {

struct Reply {
  int status = 0;
  std::string text;
};

class Results {
 public:
  // `begin` opens a transaction before a change when autocommit is off.
  Results(unsigned char* seg, std::function<int(std::string&)> begin);
  ~Results();
  Results(const Results&) = delete;
  Results& operator=(const Results&) = delete;

  void set_engine(Engine* engine);
  // Takes over a query with result columns; kind 500. `read_only`: its rows
  // are never changed (the row id is not added). With `params` they are
  // bound from the parameter descriptor at the first fetch (kind 501).
  // `fixed`: parameters the query always takes (bound by the server).
  Reply open(int area, std::unique_ptr<Query> st, const std::string& sql, bool read_only = false,
             const std::vector<std::string>& params = {}, std::vector<Value> fixed = {});
  // Takes over a prepared insert whose parameters name the columns of
  // `table`; its rows come from the insert buffer (kind 511).
  Reply prepare_insert(int area, std::unique_ptr<Query> st, const std::string& table,
                       const std::vector<std::string>& params);
  Reply fetch(int area);
  Reply update(int area);
  Reply insert(int area);
  Reply remove(int area);
  Reply close(int area);
  Reply blobload(int area);
  // Finalizes the result of one area, or of all.
  void drop(int area);
  void drop_all();
  // The selects whose rows are open, and dropping them (the end of a
  // transaction closed them).
  int open_count() const;
  void drop_cursors();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dbsrv
