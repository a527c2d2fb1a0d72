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

// Each folder with what it may use besides itself.
const std::map<std::string, std::set<std::string>>& layers() {
  static const std::map<std::string, std::set<std::string>> table = [] {
    std::map<std::string, std::set<std::string>> t;
    const std::vector<std::string> stack = {"platform", "calendar", "store",   "screen",
                                            "dialog",   "remind",   "screens", "app"};
    for (std::size_t i = 0; i < stack.size(); ++i)
      t[stack[i]] = std::set<std::string>(stack.begin(), stack.begin() + i);
    t["install"] = {"platform", "calendar", "screen"};
    t["interop"] = {"platform", "calendar", "store"};
    t["sync"] = {"platform", "calendar", "store", "interop"};
    t["cal"] = {"platform", "calendar", "store", "interop", "sync"};
    return t;
  }();
  return table;
}

// Top-level folders that hold no library: they may use any layer.
const std::set<std::string> kOutsideLayers = {"tests", "fuzz", "benchmarks", "doc", "scripts",
                                              "cmake"};

bool allowed(const std::string& from, const std::string& to) {
  if (from == to) return true;
  auto it = layers().find(from);
  return it != layers().end() && it->second.count(to) > 0;
}

// The folder an #include "..." line names; "" for a line that is none, and
// for a header of the includer's own folder named without one.
std::string included_folder(const std::string& line) {
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]*)\")");
  std::smatch m;
  if (!std::regex_search(line, m, include)) return "";
  const std::string path = m[1];
  const auto slash = path.find('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

struct Violation {
  std::string where;  // file:line
  std::string what;
};

std::vector<Violation> upward_includes(const fs::path& root, const std::string& folder) {
  std::vector<Violation> found;
  for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".hpp")) continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::string to = included_folder(line);
      if (!to.empty() && !allowed(folder, to))
        found.push_back({fs::relative(entry.path(), root).string() + ":" + std::to_string(number),
                         line});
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

std::string names(const std::set<std::string>& folders) {
  std::string text;
  for (const auto& f : folders) text += " " + f + "/";
  return folders.empty() ? " nothing else" : text;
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
  };
  for (const auto& [line, folder] : cases) EXPECT_EQ(included_folder(line), folder) << line;
}

TEST(LayerRule, NoSourceIncludesUpTheLayers) {
  for (const auto& [folder, below] : layers()) {
    if (!fs::is_directory(kRoot / folder)) continue;  // a layer still to come
    const auto found = upward_includes(kRoot, folder);
    EXPECT_TRUE(found.empty()) << folder << "/ may use only itself and" << names(below) << ":\n"
                               << listing(found);
  }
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

// A new top-level folder of sources would escape both checks above.
TEST(LayerRule, EverySourceFolderHasAPlaceInTheLayers) {
  for (const auto& entry : fs::directory_iterator(kRoot)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name.starts_with(".") || kOutsideLayers.count(name)) continue;
    if (fs::exists(entry.path() / "CMakeCache.txt")) continue;  // a build tree
    const bool has_sources = std::any_of(
        fs::recursive_directory_iterator(entry.path()), fs::recursive_directory_iterator(),
        [](const fs::directory_entry& e) { return e.path().extension() == ".cpp"; });
    if (has_sources) {
      EXPECT_TRUE(layers().count(name)) << name << "/ has no place in the layers";
    }
  }
}

}  // namespace
