/*
 * Keeps one client for the whole program, made at first use; installing null replaces it with a
 * new database client.
 */
#include "kivra/kivra.hpp"

namespace kivra {

namespace {

std::unique_ptr<Client>& installed() {
  static std::unique_ptr<Client> c = make_database_client();
  return c;
}

}  // namespace

std::unique_ptr<Client> kivra_install_client(std::unique_ptr<Client> c) {
  std::unique_ptr<Client> old = std::move(installed());
  installed() = c ? std::move(c) : make_database_client();
  return old;
}

Client& client() { return *installed(); }

}  // namespace kivra
