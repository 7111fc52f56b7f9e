// The database layer source's refusing client and its error texts, through
// the layer tool run as a program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "vplib/layers/kivrasrc.hpp"
#include "vplib/layers/manager.hpp"

using namespace vp;

namespace {

// Checks the database layer source from two sides, by calling its routines in this process and by
// running the layer tool as a program. The tool's printed texts are compared with the linked
// table's, which expanded fills in as the tool does: the code for %1% and, where there is one, 0
// for %2%. Each text needs a %1%, since replace throws when the search finds none.
std::string expanded(int code) {
  std::string t = kivrasrc_error_text(code);
  const auto at = t.find("%1%");
  t.replace(at, 3, std::to_string(code));
  const auto second = t.find("%2%");
  if (second != std::string::npos) t.replace(second, 3, "0");
  return t;
}

}  // namespace

TEST(KivraSource, TheClientHereRefusesWithDefinedStatuses) {
  lyr_init();
  // A refused connect gives -1 and leaves nothing connected, so the calls that need a connection
  // answer -2, lyr_create among them. Disconnecting still answers 0.
  EXPECT_EQ(kivrasrc_connect("srv", "inst", "bob", "pw"), -1);
  EXPECT_EQ(kivrasrc_connected(), 0);
  EXPECT_EQ(kivrasrc_layer_exists("roads"), -2);
  std::vector<std::string> names;
  EXPECT_EQ(kivrasrc_list_layers("ds", names), -2);
  EXPECT_EQ(lyr_create("roads", kKivraSource, "roads", "", "line"), -2);
  EXPECT_EQ(kivrasrc_disconnect(""), 0);
  lyr_term();
  // The layer tool: the message names the server, the instance and the
  // user and gives the client's text; the run fails.
  const auto r =
      testkit::run_shell("printf 'connect srv9 inst7 alice secret\\n' | " + testkit::vokdev() + " lyr - 2>&1");
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.out.find("Unable to connect to srv9, inst7, for alice"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("KIVRA Error(-8) IOMGR NOT ACCEPTING CONNECTION REQUESTS"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("secret"), std::string::npos) << "the password is never shown";
}

TEST(KivraSource, ErrorTextsTypeNamesReservedWordsAndMethods) {
  // Every code from -1 to -107 through the tool, against the table.
  std::string script, want;
  // The semicolons let the shell go on to the next code whatever status a run ends with, so the
  // output holds one line for each code in order.
  for (int c = 1; c <= 107; ++c) {
    script += testkit::vokdev() + " lyr kivra-error -" + std::to_string(c) + "; ";
    want += expanded(-c) + "\n";
  }
  const auto r = testkit::run_shell(script);
  EXPECT_EQ(r.out, want);
  int own = 0;
  // Each comparison adds 0 or 1: 104 of the 106 codes have a text of their own, and -2 is one of
  // the two that fall back to the general one.
  for (int c = -1; c >= -106; --c) own += std::string(kivrasrc_error_text(c)) != "KIVRA Error(%1%)";
  EXPECT_EQ(own, 104);
  EXPECT_STREQ(kivrasrc_error_text(-2), "KIVRA Error(%1%)");
  EXPECT_STREQ(kivrasrc_error_text(-107), "KIVRA Error(%1%)");
  EXPECT_STREQ(kivrasrc_error_text(5), "KIVRA Error(%1%)");

  EXPECT_EQ(kivrasrc_type_names_for("ORACLE 8.1")[5], "long raw");
  EXPECT_EQ(kivrasrc_type_names_for("Sybase SQL Server")[2], "real");
  EXPECT_EQ(kivrasrc_type_names_for("sybase or oracle")[4], "varchar2") << "oracle is tested first";
  EXPECT_EQ(kivrasrc_type_names_for("Informix")[3], "float");
  EXPECT_EQ(kivrasrc_type_names_for("DB2")[4], "long varchar");
  EXPECT_EQ(kivrasrc_type_names_for("something else")[3], "double precision");

  EXPECT_EQ(kivrasrc_is_reserved("oRdEr"), 1);
  EXPECT_EQ(kivrasrc_is_reserved("ORDERS"), 0);
  EXPECT_EQ(kivrasrc_is_reserved("EXIST"), 1);
  EXPECT_EQ(kivrasrc_is_reserved("EXISTS"), 0);
  // 9 and 10 map to each other, so the result is not simply the next number.
  EXPECT_EQ(kivrasrc_search_method(9), 10);
  EXPECT_EQ(kivrasrc_search_method(10), 9);
  EXPECT_EQ(kivrasrc_search_method(11), 12);
  EXPECT_EQ(kivrasrc_search_method(1), 0);
  EXPECT_EQ(kivrasrc_search_method(16), 0);
}
