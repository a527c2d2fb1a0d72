// Every library folder may include only from the folders below it, and its
// CMake library may link only those: the layering is checked here on the
// sources themselves, since every library has the whole source root on its
// include path and the compiler would accept any include.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// platform/ is one library of parts: the folder itself (the clock,
// processes, the fatal report, code page 437, printable text) that every
// part uses, and the parts, which use only it. desktop_bus/ is a library of
// its own, for velmor-cal alone.
const std::vector<std::string> kPlatformParts = {"platform/files", "platform/terminal",
                                                 "platform/printer", "platform/desktop_bus"};

// Which parts of platform/ each layer reaches: the layers below the
// screens never the terminal or the printer, the calendar no file either;
// the desktop bus only velmor-cal.
std::set<std::string> platform_reach(const std::string& layer) {
  if (layer == "calendar") return {"platform"};
  if (layer == "store" || layer == "interop" || layer == "sync") return {"platform", "platform/files"};
  if (layer == "cal") return {"platform", "platform/files", "platform/desktop_bus"};
  return {"platform", "platform/files", "platform/terminal", "platform/printer"};
}

// Each folder with what it may use besides itself.
const std::map<std::string, std::set<std::string>>& layers() {
  static const std::map<std::string, std::set<std::string>> table = [] {
    std::map<std::string, std::set<std::string>> t;
    const std::vector<std::string> stack = {"calendar", "store",   "screen", "dialog",
                                            "remind",   "screens", "app"};
    for (std::size_t i = 0; i < stack.size(); ++i)
      t[stack[i]] = std::set<std::string>(stack.begin(), stack.begin() + i);
    t["install"] = {"calendar", "screen"};
    t["interop"] = {"calendar", "store"};
    t["sync"] = {"calendar", "store", "interop"};
    t["cal"] = {"calendar", "store", "interop", "sync"};
    for (auto& [layer, below] : t) {
      const auto reach = platform_reach(layer);
      below.insert(reach.begin(), reach.end());
    }
    t["platform"] = {};
    for (const auto& part : kPlatformParts) t[part] = {"platform"};
    return t;
  }();
  return table;
}

// Headers of a platform part that no layer's code includes: the part's own
// inner header, and the test doubles and test controls, which only tests,
// fuzz targets and benchmarks use (the part itself defines them).
const std::map<std::string, std::string> kNotForTheProduct = {
    {"platform/files/dos_files_internal.h", "platform/files"},
    {"platform/files/file_test_controls.h", "platform/files"},
    {"platform/terminal/memory_console.h", "platform/terminal"},
    {"platform/printer/memory_printer.h", "platform/printer"},
};
const std::set<std::string> kInnerOnly = {"platform/files/dos_files_internal.h"};

// Top-level folders that hold no library: they may use any layer.
const std::set<std::string> kOutsideLayers = {"tests", "fuzz", "benchmarks", "doc", "scripts",
                                              "cmake"};

bool allowed(const std::string& from, const std::string& to) {
  if (from == to) return true;
  auto it = layers().find(from);
  return it != layers().end() && it->second.count(to) > 0;
}

// The included path of an #include "..." line; "" for a line that is none.
std::string included_path(const std::string& line) {
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]*)\")");
  std::smatch m;
  return std::regex_search(line, m, include) ? m[1].str() : "";
}

// The folder of a path from the source root: its top-level folder, or the
// part of platform/ it lies in.
std::string folder_of(const std::string& path) {
  const auto slash = path.find('/');
  if (slash == std::string::npos) return "";
  for (const auto& part : kPlatformParts)
    if (path.starts_with(part + "/")) return part;
  return path.substr(0, slash);
}

// The folder an #include "..." line names; "" for a line that is none, and
// for a header of the includer's own folder named without one.
std::string included_folder(const std::string& line) { return folder_of(included_path(line)); }

std::string names(const std::set<std::string>& folders) {
  std::string text;
  for (const auto& f : folders) text += " " + f + "/";
  return folders.empty() ? " nothing else" : text;
}

struct Violation {
  std::string where;  // file:line
  std::string what;
};

// folder is a top-level one; each file under it is judged as the part of
// platform/ it lies in, where it lies in one.
std::vector<Violation> upward_includes(const fs::path& root, const std::string& folder) {
  std::vector<Violation> found;
  for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".hpp")) continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::string from = folder_of(fs::relative(entry.path(), root).string());
      const std::string to = included_folder(line);
      if (!to.empty() && !allowed(from, to))
        found.push_back({fs::relative(entry.path(), root).string() + ":" + std::to_string(number),
                         line + "  (" + from + "/ may use only itself and" +
                             names(layers().at(from)) + ")"});
    }
  }
  return found;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The words of every call of a CMake command in text, one list a call.
std::vector<std::vector<std::string>> calls(const std::string& text, const std::string& command) {
  const std::regex call(command + R"(\s*\(([^)]*)\))");
  std::vector<std::vector<std::string>> found;
  for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
    std::istringstream in((*it)[1].str());
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    found.push_back(words);
  }
  return found;
}

// Each velmor_library target of the layers, with the folder it is built in.
std::map<std::string, std::string> library_folders(const fs::path& root) {
  std::map<std::string, std::string> folders;
  for (const auto& [folder, below] : layers()) {
    const fs::path cmake_lists = root / folder / "CMakeLists.txt";
    if (!fs::exists(cmake_lists)) continue;
    for (const auto& words : calls(read_text(cmake_lists), "velmor_library"))
      if (!words.empty()) folders[words[0]] = folder;
  }
  return folders;
}

// Every name a CMakeLists.txt links: velmor_library's DEPS and the
// libraries of target_link_libraries.
std::vector<std::string> linked(const fs::path& cmake_lists) {
  const std::string text = read_text(cmake_lists);
  std::vector<std::string> names;
  for (const auto& words : calls(text, "velmor_library")) {
    auto deps = std::find(words.begin(), words.end(), "DEPS");
    if (deps != words.end()) names.insert(names.end(), deps + 1, words.end());
  }
  for (const auto& words : calls(text, "target_link_libraries"))
    if (!words.empty()) names.insert(names.end(), words.begin() + 1, words.end());
  return names;
}

std::string listing(const std::vector<Violation>& found) {
  std::string text;
  for (const auto& v : found) text += "  " + v.where + ": " + v.what + "\n";
  return text;
}

const fs::path kRoot = VELMOR_SOURCE_DIR;

TEST(LayerRule, EachFolderReachesOnlyTheFoldersBelowIt) {
  struct Case {
    const char* from;
    const char* to;
    bool ok;
  };
  const Case cases[] = {
      {"calendar", "platform", true}, {"platform", "calendar", false},
      {"store", "calendar", true},    {"store", "screen", false},
      {"screen", "store", true},      {"screen", "dialog", false},
      {"dialog", "screen", true},     {"dialog", "remind", false},
      {"remind", "dialog", true},     {"remind", "screens", false},
      {"screens", "remind", true},    {"screens", "app", false},
      {"app", "dialog", true},        {"app", "install", false},
      {"install", "screen", true},    {"install", "store", false},
      {"install", "remind", false},   {"interop", "store", true},
      {"interop", "screen", false},   {"interop", "sync", false},
      {"sync", "interop", true},      {"sync", "cal", false},
      {"cal", "sync", true},          {"cal", "screen", false},
      {"cal", "app", false},          {"store", "tests", false},
      {"store", "..", false},         {"nowhere", "platform", false},
      // The parts of platform/.
      {"platform/files", "platform", true},
      {"platform/terminal", "platform", true},
      {"platform/printer", "platform", true},
      {"platform/desktop_bus", "platform", true},
      {"platform", "platform/files", false},
      {"platform/files", "platform/terminal", false},
      {"platform/files", "platform/printer", false},
      {"platform/terminal", "platform/files", false},
      {"platform/terminal", "platform/printer", false},
      {"platform/printer", "platform/files", false},
      {"platform/printer", "platform/terminal", false},
      {"platform/desktop_bus", "platform/files", false},
      {"platform/files", "calendar", false},
      {"calendar", "platform/files", false},
      {"store", "platform/files", true},
      {"store", "platform/terminal", false},
      {"sync", "platform/printer", false},
      {"cal", "platform/files", true},
      {"cal", "platform/terminal", false},
      {"cal", "platform/desktop_bus", true},
      {"app", "platform/desktop_bus", false},
      {"screen", "platform/terminal", true},
      {"screens", "platform/printer", true},
      {"install", "platform/files", true},
  };
  for (const Case& c : cases) EXPECT_EQ(allowed(c.from, c.to), c.ok) << c.from << " -> " << c.to;
}

TEST(LayerRule, ReadsTheFolderOfQuotedIncludesOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"#include \"screen/keys.h\"", "screen"},
      {"  #  include \"store/dialog/x.h\"  // why", "store"},
      {"#include \"../screen/keys.h\"", ".."},
      {"#include \"toolkit_fixture.h\"", ""},
      {"#include <sys/stat.h>", ""},
      {"// #include \"app/globals.h\"", ""},
      {"const char* s = \"#include \\\"app/x.h\\\"\";", ""},
      {"#include \"platform/clock.h\"", "platform"},
      {"#include \"platform/files/dos_files.h\"", "platform/files"},
      {"#include \"platform/desktop_bus/sd_bus_library.h\"", "platform/desktop_bus"},
      {"#include \"platform/filesystem.h\"", "platform"},
  };
  for (const auto& [line, folder] : cases) EXPECT_EQ(included_folder(line), folder) << line;
}

TEST(LayerRule, NoSourceIncludesUpTheLayers) {
  for (const auto& [folder, below] : layers()) {
    if (folder.find('/') != std::string::npos) continue;  // a part, read with its folder
    if (!fs::is_directory(kRoot / folder)) continue;      // a layer still to come
    const auto found = upward_includes(kRoot, folder);
    EXPECT_TRUE(found.empty()) << folder << "/ includes what it may not:\n" << listing(found);
  }
}

// The test doubles and the test controls of platform/ are for tests, fuzz
// targets and benchmarks; the inner header of files/ for files/ alone.
TEST(LayerRule, PlatformPartsShowTheProductOnlyTheirFace) {
  std::vector<std::string> folders = {"tests", "fuzz", "benchmarks"};
  for (const auto& [folder, below] : layers())
    if (folder.find('/') == std::string::npos) folders.push_back(folder);
  for (const auto& [header, part] : kNotForTheProduct)
    ASSERT_TRUE(fs::exists(kRoot / header)) << header;  // a renamed header would pass unseen
  std::vector<Violation> found;
  for (const auto& folder : folders) {
    if (!fs::is_directory(kRoot / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string file = fs::relative(entry.path(), kRoot).string();
      const std::string from = folder_of(file);
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        const auto hidden = kNotForTheProduct.find(included_path(line));
        if (hidden == kNotForTheProduct.end() || from == hidden->second) continue;
        if (layers().count(from) || kInnerOnly.count(hidden->first))
          found.push_back({file + ":" + std::to_string(number), line});
      }
    }
  }
  EXPECT_TRUE(found.empty()) << listing(found);
}

TEST(LayerRule, EachLibraryLinksOnlyTheLibrariesBelowIt) {
  const auto folders = library_folders(kRoot);
  ASSERT_EQ(folders.count("store_dialog"), 1u);
  EXPECT_EQ(folders.at("store_dialog"), "dialog");
  for (const auto& [folder, below] : layers()) {
    const fs::path cmake_lists = kRoot / folder / "CMakeLists.txt";
    if (!fs::exists(cmake_lists)) continue;
    for (const std::string& name : linked(cmake_lists)) {
      auto library = folders.find(name);
      if (library == folders.end()) continue;  // a system library, a keyword
      EXPECT_TRUE(allowed(folder, library->second))
          << folder << "/CMakeLists.txt links " << name << "; it may link only" << names(below);
    }
  }
}

bool has_sources(const fs::path& folder) {
  return std::any_of(fs::recursive_directory_iterator(folder), fs::recursive_directory_iterator(),
                     [](const fs::directory_entry& e) { return e.path().extension() == ".cpp"; });
}

// A new top-level folder of sources would escape both checks above.
TEST(LayerRule, EverySourceFolderHasAPlaceInTheLayers) {
  for (const auto& entry : fs::directory_iterator(kRoot)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name.starts_with(".") || kOutsideLayers.count(name)) continue;
    if (fs::exists(entry.path() / "CMakeCache.txt")) continue;  // a build tree
    if (has_sources(entry.path())) {
      EXPECT_TRUE(layers().count(name)) << name << "/ has no place in the layers";
    }
  }
  // The same for a new part of platform/.
  for (const auto& entry : fs::directory_iterator(kRoot / "platform")) {
    if (!entry.is_directory()) continue;
    const std::string name = "platform/" + entry.path().filename().string();
    if (has_sources(entry.path())) {
      EXPECT_TRUE(layers().count(name)) << name << "/ has no place in the layers";
    }
  }
}

}  // namespace
