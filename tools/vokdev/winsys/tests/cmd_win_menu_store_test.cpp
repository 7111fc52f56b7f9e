// "vokdev win run": the menu store's generic routines on a kind's record
// buffer.
#include <gtest/gtest.h>

#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

// A store of pulldown records (2228 words): each store takes the lowest free
// record and raises the highest; a load makes its record current; a lookup
// by file finds the record stored under it; a copy stores the loaded record
// again under a new name. A kind whose records are of another length than
// the channel's is refused, and nothing is stored.
TEST(WinMenuStore, RecordsAreStoredLoadedFoundAndCopied) {
  testkit::TempDir dir("win-menu-store-");
  testkit::spit(dir / "s.txt",
                "MNINI 2228 ? ? ? ?\n"
                "MNSTOR \"\" \"first\" ? 1 1 0 1 ?\n"
                "MNSTOR \"\" \"second\" ? 1 1 1 1 ?\n"
                "MNLOAD 1 1 1 1 ?\n"
                "MNSAVE 1 1 1\n"
                "MNSTOR \"\" \"wrong\" ? 1 1 2 3 ?\n"
                "MNQLOA \"\" ? 1 1 2 2 1 ?\n"
                "MNCOPY \"m.txt\" \"copy\" 2 1 1 2 1 ?\n");
  const testkit::Outcome r = testkit::run_program({testkit::vokdev(), "win", "run", dir / "s.txt"}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "MNINI -> 0 2228 1 1 2 0\n"
            "MNSTOR -> 0 \"\" \"first\" 1 1 1 1 1 1\n"
            "MNSTOR -> 0 \"\" \"second\" 2 1 1 2 1 2\n"
            "MNLOAD -> 0 1 1 1 1 1\n"
            "MNSAVE -> 0 1 1 1\n"
            "MNSTOR -> refused \"\" \"wrong\" ? 1 1 2 3 ?\n"
            "MNQLOA -> 0 \"\" 1 1 1 2 2 1 1\n"
            "MNCOPY -> 0 \"m.txt\" \"copy\" 3 1 1 3 1 3\n");
}

// The menu builder's callbacks read the current pulldown record: its bar
// headers by running number (advanced by the call), then a header's
// choices, each with its label and length.
TEST(WinMenuStore, MenuBuilderCallbacksReadThePulldownRecord) {
  testkit::TempDir dir("win-menu-store-");
  testkit::spit(dir / "s.txt",
                "PDHADD \"File\" \"\" 1 ? ?\nPDCADD \"Open\" \"\" \"&echo open\" 1 ? ?\nPDHADD \"Edit\" \"\" 1 ? ?\n"
                "zw_pd_header_get 1 ? ? ? ?\nzw_pd_header_get 2 ? ? ? ?\nzw_pd_choice_get 1 ? ? ? ?\n");
  const testkit::Outcome r = testkit::run_program({testkit::vokdev(), "win", "run", dir / "s.txt"}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("zw_pd_header_get -> 0 2 0 \"File\" 4 0\nzw_pd_header_get -> 0 3 0 \"Edit\" 4 0\n"
                       "zw_pd_choice_get -> 0 2 0 \"Open\" 4 0\n"),
            std::string::npos)
      << r.out;
}

// A menu file read line by line: each line without its trailing blanks and
// the line counter advanced; past the last line the end flag is set.
TEST(WinMenuStore, MenuFileLinesReadWithoutTrailingBlanks) {
  testkit::TempDir dir("win-menu-store-");
  testkit::spit(dir / "m.menu", "1\nfirst line   \n\n&END\n");
  testkit::spit(dir / "s.txt", "MNOPEN \"" + (dir / "m.menu") +
                                   "\" ? ?\npd_read_line 10 0 ? ? ?\npd_read_line 10 1 ? ? ?\npd_read_line 10 2 ? ? ?\n"
                                   "pd_read_line 10 3 ? ? ?\npd_read_line 10 4 ? ? ?\n");
  const testkit::Outcome r = testkit::run_program({testkit::vokdev(), "win", "run", dir / "s.txt"}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("pd_read_line -> 1 10 1 0 0 \"1\"\npd_read_line -> 1 10 2 0 0 \"first line\"\n"
                       "pd_read_line -> 1 10 3 0 0 \"\"\npd_read_line -> 1 10 4 0 0 \"&END\"\n"
                       "pd_read_line -> 1 10 4 0 1 \"\"\n"),
            std::string::npos)
      << r.out;
}

// The pulldown store by identifiers: a store takes the lowest free record,
// a use query answers 1 or -1, and a lookup by file finds the stored record
// whatever the case of the name.
TEST(WinMenuStore, KindWrappersTakeIdentifiers) {
  testkit::TempDir dir("win-menu-store-");
  testkit::spit(dir / "m.txt", "1\n");
  testkit::spit(dir / "s.txt",
                "PDINI\n"
                "PDSTOR \"\" \"first\" ?\n"
                "PDSTOR \"m.txt\" \"second\" ?\n"
                "PDSTOR \"\" \"third\" ?\n"
                "PDFREE 1\n"
                "PDSTOR \"\" \"fourth\" ?\n"
                "PDUSED 1 1000001 ?\n"
                "PDUSED 0 1000001 ?\n"
                "PDUSED 0 1000003 ?\n"
                "PDQLOA \"M.TXT\" ?\n"
                "PDQLOA \"n.txt\" ?\n"
                "SM2GIN 0 ?\n"
                "SM2LOC 0 1.5 2.5 ?\n");
  const testkit::Outcome r = testkit::run_program({testkit::vokdev(), "win", "run", dir / "s.txt"}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "PDINI -> 0\n"
            "PDSTOR -> 0 \"\" \"first\" 1000001\n"
            "PDSTOR -> 0 \"m.txt\" \"second\" 1000002\n"
            "PDSTOR -> 0 \"\" \"third\" 1000003\n"
            "PDFREE -> 0 1\n"
            "PDSTOR -> 0 \"\" \"fourth\" 1000001\n"
            "PDUSED -> 0 1 1000001 0\n"
            "PDUSED -> 0 0 1000001 1\n"
            "PDUSED -> 0 0 1000003 -1\n"
            "PDQLOA -> 0 \"M.TXT\" 1000002\n"
            "PDQLOA -> 0 \"n.txt\" 0\n"
            "SM2GIN -> 0 1 0\n"
            "SM2LOC -> 0 0 1.5 2.5 -1\n");
}

// The form reader's statement parsers run on the state of the last reading:
// after a form whose %FORMOPT line names an unknown option, the option
// parser called by its name finds the same fault on that line.
TEST(WinMenuStore, FormReaderParsersWorkOnTheLastReading) {
  testkit::TempDir dir("win-menu-store-");
  testkit::spit(dir / "f.menu", "7 form\n Name %a\n%FORMOPT COLOUR red\n");
  testkit::spit(dir / "s.txt",
                "MNOPEN \"f.menu\" ? ?\nMNVLID 10 \"f.menu\" 7 ?\nFMREAD 10 ?\nfm_reader_error\nFMROPT\n"
                "fm_reader_error\n");
  const testkit::Outcome r = testkit::run_program({testkit::vokdev(), "win", "run", dir / "s.txt"}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("FMREAD -> 0 10 -1\nfm_reader_error -> 9018\nFMROPT -> 0\nfm_reader_error -> 9018\n"),
            std::string::npos)
      << r.out;
}
