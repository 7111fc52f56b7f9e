// Statement texts of any content, as a client may send them: translated for
// both engines and read for an insert's table and columns.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../statements.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (dbsrv::Dialect d : {dbsrv::Dialect::Sqlite, dbsrv::Dialect::Postgres}) {
    const dbsrv::Statement s = dbsrv::translate(text, d);
    for (int u : s.uses)
      if (u < 0 || static_cast<std::size_t>(u) >= s.params.size()) __builtin_trap();
  }
  std::vector<std::string> columns;
  dbsrv::insert_table(text, &columns);
  std::size_t i = 0;
  std::string id;
  while (i < text.size()) {
    const std::size_t before = i;
    if (!dbsrv::read_identifier(text, i, id) || i == before) ++i;
  }
  return 0;
}
