// Names spliced into statements and the texts of a table copy, built
// without a database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "voklib/dbms_statements.hpp"

namespace {

TEST(DbStatementTexts, NamesArePlainOrQuoted) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"parts", "parts"},
      {"OWNER.PARTS", "OWNER.PARTS"},
      {"a_b$c#d@e", "a_b$c#d@e"},
      {"_x9", "_x9"},
      {"9lives", "\"9lives\""},
      {"$1", "\"$1\""},
      {"a b", "\"a b\""},
      {"t; drop table canary", "\"t; drop table canary\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a.b.c", "\"a.b.c\""},
      {".a", "\".a\""},
      {"", "\"\""},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(vok::sql_ident(name), want) << name;
  EXPECT_EQ(vok::sql_ident_list("a, b ,*"), "a,b,*");
  EXPECT_EQ(vok::sql_ident_list("k,x) from t; drop table c --"), "k,\"x) from t; drop table c --\"");
  EXPECT_EQ(vok::sql_literal("it's"), "'it''s'");
}

TEST(DbStatementTexts, CopyTextsOfEveryItemType) {
  vok::dbi_copybeginC(vm::CFStr("T"));
  struct Col {
    const char* item;
    int type, width, decimals;
    const char* column;
    const char* type_text;
    const char* clause;
  };
  const std::vector<Col> cols = {
      {"WHEN", 1, 8, 0, "", "", ""},
      {"C", 2, 10, 0, "", "", ""},
      {"PART-NO", 3, 5, 0, "", "", ""},
      {"SMALL", 3, 4, 0, "", "", ""},
      {"PRICE", 4, 8, 2, "", "", ""},
      {"WHOLE", 4, 6, 0, "", "", ""},
      {"B2", 5, 2, 0, "", "", ""},
      {"B4", 5, 4, 0, "", "", ""},
      {"F4", 6, 4, 3, "", "", ""},
      {"F8", 6, 8, 5, "", "", ""},
      {"STAMP", 2, 20, 0, "", "IsoDateTime", "not null"},
      {"NOTE", 2, 30, 0, "REMARK", "varchar(30)", ""},
      {"SAME", 2, 5, 0, "SAME", "", ""},
      {"ODD", 2, 5, 0, "odd name", "", ""},
  };
  for (const Col& c : cols)
    vok::dbi_copycolC(vm::CFStr(std::string_view(c.item)), c.type, c.width, c.decimals,
                      vm::CFStr(std::string_view(c.column)), vm::CFStr(std::string_view(c.type_text)),
                      vm::CFStr(std::string_view(c.clause)));
  vok::dbi_copyendC(vm::CFStr("tablespace 'x'"));
  const vok::TableCopyTexts& t = vok::copy_texts();
  EXPECT_EQ(t.create,
            "create table T (WHEN date,C char(10),PART_NO integer,SMALL smallint,PRICE decimal(7,2),"
            "WHOLE decimal(6,0),B2 smallint,B4 integer,F4 smallfloat,F8 double precision,"
            "STAMP IsoDateTime(20) not null,REMARK varchar(30),SAME char(5),\"odd name\" char(5)) "
            "'tablespace ''x'''");
  EXPECT_EQ(t.insert,
            "insert into  T (WHEN,C,PART_NO,SMALL,PRICE,WHOLE,B2,B4,F4,F8,STAMP,REMARK,SAME,\"odd name\")"
            " values(?WHEN,?C,?PART_NO,?SMALL,?PRICE,?WHOLE,?B2,?B4,?F4,?F8,?STAMP,?REMARK,?SAME,?C14_odd_name)");
  EXPECT_EQ(t.columns, 14);
  EXPECT_FALSE(t.too_long);

  // A hostile table name is quoted; a copy whose texts pass 4,095
  // characters is refused, not cut.
  vok::dbi_copybeginC(vm::CFStr("t (a int); drop table canary; create table x"));
  EXPECT_EQ(vok::copy_texts().create, "create table \"t (a int); drop table canary; create table x\" (");
  for (int i = 0; i < 200; ++i)
    vok::dbi_copycolC(vm::CFStr("ITEM" + std::to_string(i)), 2, 10, 0, vm::CFStr(""), vm::CFStr("character varying"),
                      vm::CFStr(""));
  vok::dbi_copyendC(vm::CFStr(""));
  EXPECT_TRUE(vok::copy_texts().too_long);
  EXPECT_LE(vok::copy_texts().create.size(), 4095u);
  int status = 0;
  EXPECT_EQ(vok::dbi_createC(vm::CFStr("nodb"), status), -1);
}

}  // namespace
