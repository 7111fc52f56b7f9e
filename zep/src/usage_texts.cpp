#include <initializer_list>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

using Lines = std::vector<const char*>;

struct Usage {
  const char* command;
  std::vector<Lines> forms;  // each form: its first line, then continuation lines
};

const std::vector<Usage>& directive_usages() {
  static const std::vector<Usage> t = {
      /* 1 */ {"&ABBREVIATIONS", {{"<&OFF | &ON>"}}},
      /* 2 */ {"&ARGS", {{"<variable...variable>{:REST}"}}},
      /* 3 */ {"&CALL", {{"<routine>"}}},
      /* 4 */ {"&TEST", {{"<&OFF | &ON>"}}},
      /* 5 */ {"&DO", {{"- use HELP for more information"}}},
      /* 6 */ {"&ECHO", {{"<&OFF | &ON | &BRIEF> {prior_value_variable}"}}},
      /* 7 */
      {"&IF",
       {{"<logical_expression> &THEN <statement | directive>", "    {&ELSE <statement | directive>}", " ",
         "&IF <logical_expression> &THEN", "    <statement | directive>", "{&ELSE", "    <statement | directive>}"}}},
      /* 8 */ {"&END", {{"- use HELP for more information"}}},
      /* 9 */ {"&PAUSE", {{"{prompt_string} {&SECONDS <integer>}"}}},
      /* 10 */ {"&GOTO", {{"<label>"}}},
      /* 11 */ {"&HELP", {{"&HELP not available anymore - use HELP instead"}}},
      /* 12 */ {nullptr, {}},  // as 7
      /* 13 */ {"&LABEL", {{"<label>"}}},
      /* 14 */ {"&LISTVAR", {{"{&FILE <file_name>} {&FORMAT <string>} {&APPEND}", "{variable...variable}"}}},
      /* 15 */
      {"&LISTLOCAL", {{"{&FILE <file_name>} {&FORMAT <string>} {&APPEND}", "{local_variable...local_variable}"}}},
      /* 16 */
      {"&LISTGLOBAL", {{"{&FILE <file_name>} {&FORMAT <string>} {&APPEND}", "{global_variable...global_variable}"}}},
      /* 17 */ {"&MESSAGES", {{"<&ON | &OFF {&INFO | &ALL} |", " &POPUP>"}}},
      /* 18 */ {"&RETURN", {{"{&INFORM | &WARNING | &ERROR} {message}"}}},
      /* 19 */ {"&PT", {{"{&SINGLE | &ON | &OFF}"}}},
      /* 20 */ {"&ROUTINE", {{"<routine>"}}},
      /* 21 */ {"&RUN", {{"<ZEP_file> {argument...argument}"}}},
      /* 22 */ {"&RUNWATCH", {{"<watch_file>"}}},
      /* 23 */
      {"&SELECT",
       {{"<expression>", "  {&WHEN <value...value>", "   <statement>...", "  &WHEN <value...value>", "   <statement>}",
         "  {&OTHERWISE", "   <statement>}", "&END"}}},
      /* 24 */ {"&GETLASTPOINT", {{" "}}},
      /* 25 */ {"&SETVAR", {{"<variable> {{:}=} {value}"}}},
      /* 26 */ {"&WORKSPACE", {{"<workspace>"}}},
      /* 27 */ {"&STOP", {{"{message}"}}},
      /* 28 */ {"&SYSTEM", {{"{operating_system_command}"}}},
      /* 29 */ {"&TB", {{" "}}},
      /* 30 */ {"&TTY", {{"{command}"}}},
      /* 31 */ {"&WATCH", {{"<watch_file> {&APPEND} {&COMMANDS} {&COORDINATES}"}, {"<&OFF | &DISPLAY>"}}},
      /* 32 */ {"&CONV_WATCH_TO_ZEP", {{"<watch_file> <ZEP_file> {&COORDINATES}"}}},
      /* 33 */ {"&TYPE", {{"{message}"}}},
      /* 34 */ {"&ZEPPATH", {{"<path...path>"}}},
      /* 35 */ {nullptr, {}},  // as 23
      /* 36 */ {nullptr, {}},  // as 23
      /* 37 */ {"&DATA", {{"<operating_system_command>", "{statement}", "{...}", "{statement}", "&END"}}},
      /* 38 */
      {"&MENU",
       {{"<menu_file> {&PULLDOWN | &SIDEBAR | &MATRIX | &FORM}", "{&TOP}", "{&FORCE}", "{&PINACTION <ZEP_command>}",
         "{&POSITION <&MENUTYPE | &STAGGERED>}", "{&POSITION",
         "    <xy | &UL | &UC | &UR | &CL | &CC | &CR | &LL | &LC | &LR>",
         "    {&SCREEN | &DISPLAY | &WINDOW <window> | &THREAD <thread>}",
         "    {xy | &UL | &UC | &UR | &CL | &CC | &CR | &LL | &LC | &LR}}", "{&POSITION",
         "    <&ABOVE | &BELOW | &LEFT | &RIGHT | &CENTER>",
         "    {&SCREEN | &DISPLAY | &WINDOW <window> | &THREAD <thread>}}",
         "{&SIZE {&FRAME | &CANVAS} <width> <height>}", "{&STRIPE <window_stripe_text>}"},
        {"<menu_file> {&TOP} {&KEY} {&FORCE}"},
        {"<menu_file> {&DIGITIZER | &TABLET} {x1 y1 x2 y2} {&FORCE}"}}},
      /* 39 */ {"&TERMINAL", {{"<device> {&CURSOR | &TABLET | &MOUSE | &KEYPAD}"}}},
      /* 40 */ {"&DESCRIBE", {{"<geo_dataset>"}}},
      /* 41 */
      {"&GETPOINT", {{"{&CURRENT | &MAP | &PAGE} {&PUSH}", "{&CURRENT | &CURSOR | &DIGITIZER | &TABLET | &MOUSE}"}}},
      /* 42 */ {"&PUSHPOINT", {{"{key x y}"}}},
      /* 43 */ {"&SEVERITY", {{"<&WARNING | &ERROR> <&IGNORE | &ROUTINE <routine> | &FAIL>"}}},
      /* 44 */ {"&LISTFILES", {{" "}}},
      /* 45 */
      {"&SETCHAR",
       {{"<&FUNCTION <fun_begin_str> <fun_end_str> |", " &EXPANSION <exp_begin_str> <exp_end_str> |",
         " &REPETITION <rep_begin_str> <rep_end_str> |", " &SUPPRESSION <sup_str> |", " &CONTINUATION <con_str> |",
         " &SEPARATOR <sep_str> |", " &SUBSTITUTION <sub_str>>"},
        {"<&ALL <fun_begin_str> <fun_end_str>", "      <exp_begin_str> <exp_end_str>",
         "      <rep_begin_str> <rep_end_str>", "      <sup_str> <con_str> <sep_str> <sub_str>>"},
        {"<&STANDARD | &IBM>"}}},
      /* 46 */ {"&MENUPATH", {{"<path...path>"}}},
      /* 47 */ {"&DALINES", {{"<number_of_lines | 0>"}}},
      /* 48 */ {"&FULLSCREEN", {{"<&ON | &OFF | &NOPAGING |", " &POPUP>"}}},
      /* 49 */ {"&LISTCHAR", {{" "}}},
      /* 50 */ {"&SHOW", {{"<parameter> {argument...argument}"}}},
      /* 51 */ {"&FORMAT", {{"<number_of_decimal_places>"}}},
      /* 52 */ {"&STATION", {{"<name> {argument...argument}"}}},
      /* 53 */ {"&FLUSHPOINTS", {{" "}}},
      /* 54 */ {"&ATOOL", {{"<path...path>"}}},
      /* 55 */ {"&USAGE", {{"<directive | function>"}}},
      /* 56 */ {"&COMMANDS", {{"{directive | function}"}}},
      /* 57 */ {"&DATE_FORMAT", {{"<format_string>"}}},
      /* 58 */ {"&DELVAR", {{"<variable...variable>"}}},
      /* 59 */ {"&POPUP", {{"<file>"}}},
      /* 60 */ {"&LISTPROGRAM", {{"{program_variable...program_variable}"}}},
      /* 61 */
      {"&THREAD",
       {{"&CREATE {thread} {&MODAL} <&RUN <args> | &MENU <args> | &TTY {args}>"},
        {"&DELETE <thread | &SELF | &ALL | &OTHERS>"},
        {"&FOCUS <&ON | &OFF> <thread | &SELF | &ALL | &OTHERS>"},
        {"&SYNCHRONIZE <thread | &SELF | &ALL | &OTHERS>"}}},
      /* 62 */ {"&ENCODE", {{"&ENCRYPT <ZEP_file | menu_file> {header}"}, {"&LISTHEADER <encoded_file>"}}},
      /* 63 */
      {"&TRANSLATE",
       {{"&VOK <&ON | &OFF>"},
        {"&ZEP <&ON | &OFF>"},
        {"&DOMAIN <domain_name>"},
        {"&BINDDOMAIN <domain_name> <domain_path>"},
        {"&DROPDOMAIN <domain_name>"}}},
      /* 64 */ {"&IACRETURN", {{"<value>"}}},
      /* 65 */ {nullptr, {}},  // as 66
      /* 66 */ {"&CODEPAGE", {{"<code_page>"}}},
      /* 67 */ {"&ENABLE", {{"<&ON | &OFF> <thread name> <control>"}}},
  };
  return t;
}

// Function usages by function code 1 to 100 (73 has none). A form of several
// lines under one command name is written as one form per line.
const std::vector<Usage>& function_usages() {
  static const std::vector<Usage> t = {
      /* 1 */ {"[MOD", {{"<dividend> <divisor>]"}}},
      /* 2 */ {"[LENGTH", {{"<string>]"}}},
      /* 3 */ {"[SUBSTR", {{"<string> <position> {num_chars}]"}}},
      /* 4 */ {"[INDEX", {{"<string> <search_string>]"}}},
      /* 5 */ {"[SEARCH", {{"<string> <search_string>]"}}},
      /* 6 */ {"[VERIFY", {{"<search_string> <string>]"}}},
      /* 7 */ {"[BEFORE", {{"<string> <search_string>]"}}},
      /* 8 */ {"[AFTER", {{"<string> <search_string>]"}}},
      /* 9 */ {"[NULL", {{"{string}]"}}},
      /* 10 */ {"[TRANSLATE", {{"<string> {to_chars from_chars}]"}}},
      /* 11 */ {"[TRIM", {{"<string> {-BOTH | -LEFT | -RIGHT} {trim_char}}]"}}},
      /* 12 */ {"[QUOTE", {{"<string>]"}}},
      /* 13 */ {"[UNQUOTE", {{"<string>]"}}},
      /* 14 */ {"[DIR", {{"<file>]"}}},
      /* 15 */ {"[ENTRYNAME", {{"<file> {option...option}]"}}},
      /* 16 */ {"[PATHNAME", {{"<file> {option}]"}}},
      /* 17 */
      {"[DATE",
       {{"{-DEFAULT | -FULL | -USA | -UFULL | -VFULL |", " -DAY | -MONTH | -YEAR | -VIS | -TIME | -AMPM |",
         " -DOW | -CAL | -TAG | -FTAG |", " -DFMT}]"}}},
      /* 18 */ {"[QUERY", {{"<prompt_string> {default}]"}}},
      /* 19 */ {"[RESPONSE", {{"<prompt_string> {default} {-NOECHO}]"}}},
      /* 20 */ {"[CALC", {{"<expression>]"}}},
      /* 21 */ {"[EXISTS", {{"<name> {option...option}]"}}},
      /* 22 */ {"[SUBST", {{"<string> <search_string> {replace_string}]"}}},
      /* 23 */ {"[GETCHAR", {{"<prompt_string> {default}]"}}},
      /* 24 */ {"[OPEN", {{"<file> <status_variable> <-READ | -WRITE | -APPEND>]"}}},
      /* 25 */ {"[READ", {{"<zep_file_unit> <status_variable>]"}}},
      /* 26 */ {"[WRITE", {{"<zep_file_unit> <record>]"}}},
      /* 27 */ {"[CLOSE", {{"<zep_file_unit> | -ALL]"}}},
      /* 28 */ {"[TRUNCATE", {{"<number>]"}}},
      /* 29 */ {"[ROUND", {{"<number>]"}}},
      /* 30 */ {"[VALUE", {{"<variable>]"}}},
      /* 31 */ {"[VARIABLE", {{"<potential_variable>]"}}},
      /* 32 */ {"[GETCOVER", {{"{workspace} {option...option}]"}}},
      /* 33 */ {"[GETITEM", {{"<dataset> {option...option}]"}}},
      /* 34 */
      {"[MENU", {{"<menu_file> {-PULLDOWN | -SIDEBAR | -MATRIX | -KEY | -FORM}", "{-FORCE} {-NOCLEAR}]"}, {"-CLEAR]"}}},
      /* 35 */ {"[LISTITEM", {{"<dataset> {option...option}]"}}},
      /* 36 */ {"[USERNAME]", {{" "}}},
      /* 37 */ {"[MIN", {{"<number> <number>]"}}},
      /* 38 */ {"[MAX", {{"<number> <number>]"}}},
      /* 39 */ {"[SHOW", {{"<parameter> {argument...argument}]"}}},
      /* 40 */ {"[SIN", {{"<angle>]"}}},
      /* 41 */ {"[COS", {{"<angle>]"}}},
      /* 42 */ {"[TAN", {{"<angle>]"}}},
      /* 43 */ {"[ASIN", {{"<number>]"}}},
      /* 44 */ {"[ACOS", {{"<number>]"}}},
      /* 45 */ {"[ATAN", {{"<number>]"}}},
      /* 46 */ {"[ATAN2", {{"<y> <x>]"}}},
      /* 47 */ {"[SQRT", {{"<number>]"}}},
      /* 48 */ {"[ABS", {{"<number>]"}}},
      /* 49 */ {"[TYPE", {{"<string>]"}}},
      /* 50 */ {"[OKDISTANCE", {{"<distance>]"}}},
      /* 51 */ {"[OKANGLE", {{"<angle>]"}}},
      /* 52 */
      {"[RADANG",
       {{"<radian_angle> {-DD | -DMS | -GRAD | -GCC}", "{-BEARING | -NBEARING | ", "-AZIMUTH | -SAZIMUTH}]"}}},
      /* 53 */ {"[ANGRAD", {{"<degrees>]"}}},
      /* 54 */ {"[INVDISTANCE", {{"<x1> <y1> <x2> <y2>]"}}},
      /* 55 */ {"[INVANGLE", {{"<x1> <y1> <x2> <y2>]"}}},
      /* 56 */ {"[DELETE", {{"<file> {-FILE | -DIRECTORY | -WORKSPACE | -MERO}]"}}},
      /* 57 */ {"[CVTDISTANCE", {{"<distance>]"}}},
      /* 58 */ {"[GETLIBRARY", {{"{prompt} {option...option}]"}}},
      /* 59 */ {"[GETFILE", {{"<wildcard> {option...option}]"}}},
      /* 60 */ {"[GETCHOICE", {{"<choice...choice> {option...option}]"}}},
      /* 61 */ {"[EXTRACT", {{"<element_number> <element...element>]"}}},
      /* 62 */ {"[DIGNUM]", {{" "}}},
      /* 63 */ {"[TASK", {{"<task> <arguments>]"}}},
      /* 64 */ {"[KEYWORD", {{"<search_string> <keyword...keyword>]"}}},
      /* 65 */ {"[ITEMINFO", {{"<dataset> <item> <option>]"}}},
      /* 66 */ {"[FORMAT", {{"<format_string> {argument1...argument10}]"}}},
      /* 67 */ {"[GETTIN", {{"{wildcard} {prompt} {option...option}]"}}},
      /* 68 */ {"[LOCASE", {{"<string>]"}}},
      /* 69 */ {"[GETUNIQUE", {{"<dataset> <item> {option...option}]"}}},
      /* 70 */ {"[FILELIST", {{"<wildcard> <file> {option...option}]"}}},
      /* 71 */ {"[GETSYMBOL", {{"{prompt} {option...option}]"}}},
      /* 72 */ {"[GETGRID", {{"{wildcard} {prompt} {option...option}]"}}},
      /* 73 */ {nullptr, {}},
      /* 74 */ {"[GETSTACK", {{"{wildcard} {prompt} {option...option}]"}}},
      /* 75 */ {"[GETIMAGE", {{"{wildcard} {prompt} {option...option}]"}}},
      /* 76 */ {"[COPY", {{"<input> <output> {option}]"}}},
      /* 77 */ {"[JOINFILE", {{"<file> <file> {option}]"}}},
      /* 78 */ {"[RENAME", {{"<input> <output> {option}]"}}},
      /* 79 */ {"[SCRATCHNAME", {{"{option...option}]"}}},
      /* 80 */
      {"[IACCONNECT",
       {{"<hostname> <program_number> <version_number> <status_variable>]"}, {"<connect_file> <status_variable>]"}}},
      /* 81 */ {"[IACREQUEST", {{"<connection_id> <request> <status_variable> {option...option}]"}}},
      /* 82 */ {"[IACDISCONNECT", {{"<connection_id>]"}}},
      /* 83 */
      {"[IACOPEN",
       {{"{connect_file} {-AUTH <authentication_file>}]"},
        {"-DISPATCH <connect_file>]"},
        {"-DISPATCH <hostname> <program_number>]"}}},
      /* 84 */ {"[GETDATABASE", {{"{prompt} {option...option}]"}}},
      /* 85 */ {"[UPCASE", {{"<string>]"}}},
      /* 86 */ {"[SORT", {{"<list> {-ASCEND | -DESCEND} {-NUMERIC}]"}}},
      /* 87 */ {"[LISTUNIQUE", {{"<dataset> <item> {option...option}]"}}},
      /* 88 */ {"[LISTFILE", {{"<wildcard> {option...option}]"}}},
      /* 89 */
      {"[TOKEN",
       {{"<element...element>", "<-COUNT |", " -FIND <element> |", " -MOVE <from_position> <to_position> |",
         " -INSERT <position> <string> |", " -DELETE <position> |", " -REPLACE <position> <new_string> |",
         " -SWITCH <position_1> <position_2>>]"}}},
      /* 90 */ {"[ACCESS", {{"<file> <-READ | -WRITE | -EXECUTE>]"}}},
      /* 91 */ {"[IACCLOSE]", {{" "}}},
      /* 92 */ {"[FORMATDATE", {{"<datetime_string> {DEFAULT|format_string}]"}}},
      /* 93 */ {"[EXP", {{"<number>]"}}},
      /* 94 */ {"[LOG", {{"<number>]"}}},
      /* 95 */ {"[LOG10", {{"<number>]"}}},
      /* 96 */ {"[RANDOM", {{"{seed}]"}, {"{begin} {end}]"}, {"{seed} {begin} {end}]"}}},
      /* 97 */ {"[GETDATALAYER", {{"<dataset>]"}}},
      /* 98 */ {"[GETDEFLAYERS", {{"<database> {option...option}]"}}},
      /* 99 */ {"[GETLAYERCOLS", {{"<layer name>]"}}},
      /* 100 */ {"[QUOTEEXISTS", {{"{-BOUND | -STRING | -CHAR} <string>]"}}},
  };
  return t;
}

void show(const Usage& u, bool repeat_command) {
  vm::MESCMD(std::string_view(u.command));
  bool first = true;
  for (const Lines& form : u.forms) {
    if (!first && repeat_command) vm::MESCMD(std::string_view(u.command));
    first = false;
    bool head = true;
    for (const char* line : form) {
      if (head) vm::USAGE(std::string_view(line));
      else vm::USAGEC(std::string_view(line));
      head = false;
    }
  }
}

}  // namespace

void ZEPUSG(const int& code) {
  int c = code;
  if (c == 12) c = 7;
  if (c == 35 || c == 36) c = 23;
  if (c == 65) c = 66;
  if (c >= 1 && c <= 67) {
    show(directive_usages()[static_cast<std::size_t>(c - 1)], true);
    return;
  }
  if (c >= 101 && c <= 200) {
    const Usage& u = function_usages()[static_cast<std::size_t>(c - 101)];
    if (u.command) {
      show(u, false);
      return;
    }
  }
  vm::FATAL("Invalid CODE (ZEPUSG)");
}

}  // namespace zep
