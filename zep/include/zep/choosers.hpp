// The listings, item functions, SORT, DELETE and RADANG of the function
// library, and the chooser machinery behind the GET functions and the form
// fields of the same kinds: option parsers, listers, validators, the popup
// dialogue and the describers of list sources.
//
// Listers fill the string-list store from entry 1 and keep the chooser
// state's count and width; validators check one typed name and replace it by
// its canonical form; the choosers run the dialogue and give the answer.
// Every chooser routine answers a status as the workers do (workers.hpp).
#pragma once

#include <array>
#include <functional>
#include <span>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zep/scratch.hpp"

namespace zep {

// ---- chooser state ----------------------------------------------------------

// The shared chooser record: the entries listed, the longest entry, the pick
// of the last popup and the cursor of the list sort.
struct Funget {
  int count = 0;
  int width = 0;
  int pick = 0;
  int cursor = 0;
};
extern Funget funget;

// The popup pick: entry k, 0 "_none_", -1 "_other_", -99 cancelled.
inline constexpr int kPickNone = 0;
inline constexpr int kPickOther = -1;
inline constexpr int kPickCancel = -99;

// Chooser flags.
inline constexpr int kFlagNone = 1;
inline constexpr int kFlagOther = 2;
inline constexpr int kFlagSort = 4;

using PopupPosition = std::array<int, 4>;

// The list as it stands: resets it, appends an entry, reads entry K
// without trailing blanks (cut to WIDTH characters).
void chooser_list_reset();
void chooser_list_add(std::string_view entry);
std::string chooser_entry(int k, int width = 256);

// The popup list of the chooser (entries 1..COUNT of the store). The pick
// is cancelled before every popup, so a display that shows nothing never
// hands back an earlier popup's pick.
void SMGPOP(int count, int width, int flags, const PopupPosition& position, std::string_view prompt, int& pick);
// A scripted popup for runs without a screen: each popup prints "popup: "
// and its entries joined by commas, and answers the next pick of PICKS ("k"
// entry k, "0" none, "o" other, "c" cancel; cancel once they are used up).
void set_popup_script(std::vector<std::string> picks);
void clear_popup_script();
bool popup_scripted();

// ---- listings (FILELIST, LISTFILE) ---------------------------------------------

// Sorts the entries 1..count of the list and drops duplicates.
void FUNSORTLIST(int& status);
// Datasets of KIND and SUB in DIR whose names match PATTERN.
void FUNLCV(std::string_view dir, std::string_view pattern, std::string_view second, int kind, int sub, int& count,
            int& width, int& status);
// Files (TYPE 1), directories (2), workspaces (3) or drives (4).
void FUNLFI(std::string_view pattern, std::string_view dir, int type, int name_mode, int& count, int& width,
            int& status);
// Tables of a MERO directory.
void FUNLIN(std::string_view dir, std::string_view user, std::string_view pattern, int name_mode, int& count,
            int& width, int& status);
struct ListArgs {
  std::string spec, second, file;
  int kind = 0, sub = 1;
  bool full = false;
};
void FUNAFS(std::span<const std::string> args, ListArgs& out, int& status);
void FUNALF(std::span<const std::string> args, ListArgs& out, int& status);
void FUNFLS(const ListArgs& a, std::string& value, int& status);
void FUNLSF(const ListArgs& a, std::string& value, int& status);

// ---- item functions --------------------------------------------------------------

// Opens the attribute table of a dataset: status 0 and the channel.
void FUNOTB(std::string_view name, std::string_view subclass, int kind, int sub, int& channel, int& status);
struct ItemInfoArgs {
  std::string name, item, subclass;
  int kind = 0, sub = 0, code = 1;
};
void FUNAII(std::span<const std::string> args, ItemInfoArgs& out, int& status);
void FUNITI(const ItemInfoArgs& a, std::string& value, int& status);
// Code 1 a library layer's coverage, 2 a tile's name.
void FUNLNM(std::string_view library, std::string_view name, int code, std::string& path, int& status);
void FUNLAT(std::string_view name, int feature_code, std::string_view subclass, int mode, std::string& dir,
            std::string& user, std::string& table, int& status);

// The GETITEM options (also LISTITEM's).
struct ItemOptions {
  std::string name, subclass;
  int kind = 0, sub = 0;
  int item_kind = 1, item_type = 0;
  PopupPosition position{};
  int flags = 0;
  std::string prompt;
};
void FUNAIT(std::span<const std::string> args, ItemOptions& o, int& status);
void FUNLIT(const ItemOptions& o, int& count, int& ordinary, int& width, int& status);
void FUNITL(const ItemOptions& o, std::string_view file, std::string& value, int& status);
void FUNVIT(std::string& typed, const ItemOptions& o, int& status);
void FUNITM(const ItemOptions& o, std::string& result, int& status);

// The GETUNIQUE options (also LISTUNIQUE's).
struct UniqueOptions {
  std::string name, subclass, item;
  int kind = 0, sub = 0;
  PopupPosition position{};
  int flags = 4;
  std::string prompt;
};
void FUNAUN(std::span<const std::string> args, UniqueOptions& o, int& status);
void FUNLUI(std::string_view name, std::string_view subclass, int kind, int sub, std::string_view item, int& count,
            int& width, int& status);
void FUNLUN(const UniqueOptions& o, std::string_view file, std::string& value, int& status);
void FUNVUN(std::string& typed, const UniqueOptions& o, int& status);
void FUNUNI(const UniqueOptions& o, std::string& result, int& status);

// ---- SORT, DELETE, RADANG ----------------------------------------------------------

void FUNSOR(std::span<const std::string> args, std::string& value, int& status);
// KIND 1 file, 2 directory, 3 workspace, 4 MERO table: status 0 deleted.
void FUNDEL(std::string_view name, int kind, int& status);
// UNIT 1 -DD, 2 -DMS, 3 -GRAD, 4 -GCC; FORM 0 plain, 1 -BEARING, 2
// -NBEARING, 3 -AZIMUTH, 4 -SAZIMUTH.
void FUNRAN(std::string_view angle, int unit, int form, std::string& result, int capacity, int& status);

// ---- chooser options ----------------------------------------------------------

// The common option scan: the positions (from 1) of the positional
// arguments, and the flags.
void FUNPOS(std::span<const std::string> args, std::vector<int>& positions, PopupPosition& position, int& flags,
            int& status);

struct DatasetOptions {
  std::string place = "*", pattern = "*", subclass;
  int kind = 1, sub = 1;
  PopupPosition position{};
  int flags = 4;
  std::string prompt;
};
void FUNACV(std::span<const std::string> args, DatasetOptions& o, int& status);
void FUNAIM(std::span<const std::string> args, DatasetOptions& o, int& status);
void FUNASK(std::span<const std::string> args, DatasetOptions& o, int& status);
void FUNAGR(std::span<const std::string> args, DatasetOptions& o, int& status);
void FUNATN(std::span<const std::string> args, DatasetOptions& o, int& status);
void FUNCOV(const DatasetOptions& o, std::string& result, int& status);
void FUNVCV(std::string& typed, const DatasetOptions& o, int& status);
void FUNVTN(std::string& typed, const DatasetOptions& o, int& status);

struct FileOptions {
  std::string place;
  int kind = 60, sub = 1;
  int noext = 0;
  PopupPosition position{};
  int flags = 4;
  std::string prompt;
};
void FUNAFL(std::span<const std::string> args, FileOptions& o, int& status);
void FUNLFL(std::string_view place, int kind, int sub, int noext, int& count, int& width, int& status);
void FUNVFL(std::string& typed, const FileOptions& o, int& status);
void FUNFIL(const FileOptions& o, std::string& result, int& status);

struct LibraryOptions {
  std::string name, subclass;
  int kind = 10, sub = 1;
  PopupPosition position{};
  int flags = 4;
  std::string prompt;
};
void FUNALB(std::span<const std::string> args, LibraryOptions& o, int& status);
void FUNLLB(std::string_view name, int kind, int& count, int& width, int& status);
void FUNLLY(std::string_view library, std::string_view subclass, int kind, int sub, int& count, int& width,
            int& status);
void FUNVLB(std::string& typed, const LibraryOptions& o, int& status);
void FUNLIB(const LibraryOptions& o, std::string& result, int& status);

struct DatabaseOptions {
  std::string name, second, subclass;
  int kind = 12, sub = 1;
  PopupPosition position{};
  int flags = 4;
  std::string prompt;
};
void FUNADB(std::span<const std::string> args, DatabaseOptions& o, int& status);
void FUNLDB(std::string_view name, std::string_view second, int kind, int sub, int& count, int& width, int& status);
void FUNLAL(std::string_view name, std::string_view subclass, int kind, int sub, int& count, int& width, int& status);
void FUNVDB(std::string& typed, const DatabaseOptions& o, int& status);
void FUNDBE(const DatabaseOptions& o, std::string& result, int& status);

struct SymbolOptions {
  int kind = 1;
  std::string range = "1-1035";
  int number_mode = 2;
  PopupPosition position{};
  int flags = 0;
  std::string prompt;
};
void FUNASY(std::span<const std::string> args, SymbolOptions& o, int& status);
// The next entry of a range text from POSITION (from 0).
void FUNRNG(std::string_view range, std::size_t& position, int& first, int& last, int& status);
void FUNLSY(int kind, std::string_view range, int& count, int& width, int& status);
void FUNVSY(std::string& typed, int kind, std::string_view range, int& status);
void FUNSYM(const SymbolOptions& o, std::string& result, int& status);

// The layer choosers: the layer manager's lists.
struct LayerOptions {
  std::string class_text, source_text;
  PopupPosition position{};
  int flags = 4;
};
void FUNALAYERS(std::span<const std::string> args, LayerOptions& o, int& status);
// The program's layer manager, one name a call (RESTART 0 for the first):
// status 0 with a name, 1 at the end, anything else a failure. Without it
// the lists end at once.
struct LayerManagerHooks {
  void (*layers)(int restart, std::string_view kind_filter, std::string_view class_filter, std::string& name,
                 int& status) = nullptr;
  void (*columns)(std::string_view layer, int restart, std::string& column, int& status) = nullptr;
  void (*data_layers)(std::string_view dataset, int restart, std::string& layer, int& status) = nullptr;
  int (*stamp)() = nullptr;
  // The feature class code of a defined layer, 0 when none is defined.
  int (*feature_class)(std::string_view layer) = nullptr;
};
void set_layer_manager_hooks(const LayerManagerHooks& hooks);
// The program's selected sets: `member` makes the set of a feature class
// (code 0: a MERO table) with its subclass current and gives its selected
// and total counts; `next` gives the next selected record of the current
// set (0 at the end). A program without them has every record selected.
struct SelectionHooks {
  void (*member)(std::string_view name, int cls, std::string_view subclass, int& selected, int& total) = nullptr;
  void (*next)(int& record) = nullptr;
};
void set_selection_hooks(const SelectionHooks& hooks);
// The layer manager's feature class code of LAYER; 0 when it defines no such
// layer, or when the program has no layer manager.
int layer_feature_class(std::string_view layer);
void FUNVLC(std::string_view layer, int& status);
void FUNVLS(std::string_view class_text, std::string_view source_text, int& status);
void FUNVDL(std::string_view dataset, int& status);
void FUNLLC(std::string& typed, PopupPosition& position, int& status);
void FUNLDL(std::string& typed, PopupPosition& position, int& status);
int FUNTOK(std::string_view text);
void FUNLLS(std::string_view name, std::string_view class_text, std::string_view source_text, int& status);
void FUNALY(int& time);
void FUNLAYERCOLS(std::string_view layer, std::string& result, int& status);
void FUNLAYERS(const LayerOptions& o, std::string& result, int& status);
void FUNDATALAYERS(std::string_view dataset, std::string& result, int& status);

// ---- GETCHOICE ------------------------------------------------------------------

// GETCHOICE's own scratch list of short-lived texts (emptied after each
// preparation).
ScratchList& getchoice_scratch();
// Validates a typed choice against the list: status 0 (the text replaced by
// the entry found) or -1.
void FUNVCH(std::string& typed, int count, int width, int flags, int& status, int& found);
// The entry that TEXT names: 0 none, -1 ambiguous.
int FUNMCH(std::string_view text, int count, int limit);
// Prepares the choices of ARGS for OWNER and KEY: status 0 or 99.
void getchoice_prepare(std::span<const std::string> args, int& count, int& longest, PopupPosition& position, int& flags,
                       std::string& prompt, int owner, int key, int& status);
void FUNCHC(int count, int longest, const PopupPosition& position, int flags, std::string_view prompt,
            std::string& result, int& status);
void zep_getchoice_messages(bool on);
int zep_choicelist_current(int owner, int key);
void zep_choicelist_set_current(int value, int owner, int key);
bool zep_choicelist_has_entries(int owner, int key);
std::string zep_choicelist_current_text(int owner, int key);
std::string GETVALVAR(int owner, int key);
void zep_choicelist_clear(int owner, int key);
// The same for callers that hold NUL-terminated texts: the variable name
// (a name that does not fit CAPACITY ends the program) and the current
// text (cut to fit, trailing blanks removed) into BUFFER of CAPACITY bytes.
void getvalvarC(int owner, int key, char* buffer, int capacity);
void choicelist_textC(int owner, int key, char* buffer, int capacity);
// The choice lists of the form fields, newest first, each by its owner and
// key: the node of a pair (or none), the last one found remembered.
struct ChoiceNode;
using ChoiceLists = std::vector<std::unique_ptr<ChoiceNode>>;
ChoiceNode* zep_choicelist_find(const ChoiceLists& head, int owner, int key);
// The same in the lists GETCHOICE keeps.
ChoiceNode* zep_choicelist_find(int owner, int key);
// The form-side parser of GETCHOICE.
void zep_form_list_set(std::string_view options, int& count, int& width, PopupPosition& position, int& flags,
                       std::string& prompt, int owner, int key, int& status);

// ---- form-side parsers ------------------------------------------------------------

void FUNSCV(std::string_view options, DatasetOptions& o, int& status);
void FUNSIM(std::string_view options, DatasetOptions& o, int& status);
void FUNSSK(std::string_view options, DatasetOptions& o, int& status);
void FUNSGR(std::string_view options, DatasetOptions& o, int& status);
void FUNSTN(std::string_view options, DatasetOptions& o, int& status);
void FUNSIT(std::string_view options, ItemOptions& o, int& status);
void FUNSFL(std::string_view options, FileOptions& o, int& status);
void FUNSLB(std::string_view options, LibraryOptions& o, int& status);
void FUNSDB(std::string_view options, DatabaseOptions& o, int& status);
void FUNSUN(std::string_view options, UniqueOptions& o, int& status);
void FUNSSY(std::string_view options, SymbolOptions& o, int& status);
void FUNSLAYERS(std::string_view options, LayerOptions& o, int& status);

// ---- describers ---------------------------------------------------------------------

// The time stamp of a list's source; status 0 when it was found.
void FUNDCV(const DatasetOptions& o, long long& date, int& status);
void FUNDFL(const FileOptions& o, long long& date, int& status);
void FUNDFI(std::string_view pattern, std::string_view dir, long long& date, int& status);
void FUNDIN(std::string_view dir, std::string_view user, long long& date, int& status);
void FUNDCH(std::string_view options, long long& date, int& status);
void FUNDCI(std::string_view path, long long& date, int& status);
void FUNDLB(const LibraryOptions& o, long long& date, int& status);
void FUNDDB(const DatabaseOptions& o, long long& date, int& status);
void FUNDUI(const UniqueOptions& o, long long& date, int& status);
void FUNDIT(const ItemOptions& o, long long& date, int& status);

// ---- the evaluator's side --------------------------------------------------------------

// The functions of the dispatcher handed to these workers (FILELIST,
// LISTFILE, ITEMINFO, LISTITEM, LISTUNIQUE, SORT): false when CODE is none.
bool zep_listing_function(int code, std::vector<std::string>& args, std::string& result, int& status);
// The choosers, DELETE and RADANG of the second stage: false when CODE is
// none of them.
bool zep_chooser_function(int code, std::vector<std::string>& args, std::string& result, int& status);

}  // namespace zep
