#include "host/files/paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "host/files/tests/temp_dir.h"

namespace tessaly::host::files {
namespace {

namespace fs = std::filesystem;

// The files of a small project tree: App/ with the project, Forms/ and a shared folder beside.
void WriteTree(const TempDir& dir) {
  dir.Write("App/App.vbp", "");
  dir.Write("App/Main.bas", "");
  dir.Write("App/Forms/frmMain.frm", "");
  dir.Write("Shared/Util.bas", "");
}

TEST(PathResolver, FindsTheFileAWindowsPathNamesInAnyLetterCase) {
  struct Case {
    const char* path;
    std::optional<std::string> found;  // relative to the temporary directory
  };
  const Case cases[] = {
      {"Main.bas", "App/Main.bas"},
      {"MAIN.BAS", "App/Main.bas"},
      {"Forms\\frmMain.frm", "App/Forms/frmMain.frm"},
      {"forms\\FRMMAIN.FRM", "App/Forms/frmMain.frm"},
      {"Forms/frmMain.frm", "App/Forms/frmMain.frm"},
      {"Forms\\\\frmMain.frm", "App/Forms/frmMain.frm"},
      {".\\Forms\\.\\frmMain.frm", "App/Forms/frmMain.frm"},
      {"..\\Shared\\Util.bas", "Shared/Util.bas"},
      {"..\\shared\\util.BAS", "Shared/Util.bas"},
      {"Forms", "App/Forms"},
      {"Missing.bas", std::nullopt},
      {"Forms\\Missing.frm", std::nullopt},
      {"Main.bas\\x.bas", std::nullopt},
      {"C:\\App\\Main.bas", std::nullopt},
      {"\\App\\Main.bas", std::nullopt},
      {"", std::nullopt},
  };
  TempDir dir;
  WriteTree(dir);
  PathResolver resolver;
  // Twice: the second time from the listings the first one read.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path);
      // From the folder as given, and from a way to it that is not the plainest.
      const auto found = resolver.Resolve(dir.Path() / "App", c.path);
      ASSERT_EQ(resolver.Resolve(dir.Path() / "." / "Shared" / ".." / "App/", c.path), found);
      ASSERT_EQ(found.has_value(), c.found.has_value());
      if (found) {
        const fs::path expected = (dir.Path() / *c.found).lexically_normal();
#ifdef _WIN32
        // The system finds a name in another letter case itself: it comes back as written.
        EXPECT_TRUE(fs::equivalent(*found, expected)) << *found;
#else
        EXPECT_EQ(*found, expected);
#endif
      }
    }
  }
}

TEST(PathResolver, FilesMadeOrRemovedAfterTheirFolderWasListedAreSeenAsTheyAre) {
  TempDir dir;
  WriteTree(dir);
  PathResolver resolver;
  const fs::path app = dir.Path() / "App";
  EXPECT_FALSE(resolver.Resolve(app, "Later.bas"));  // lists App
  dir.Write("App/Later.bas", "");
  EXPECT_EQ(resolver.Resolve(app, "Later.bas"), app / "Later.bas");
#ifndef _WIN32
  EXPECT_EQ(resolver.Resolve(app, "LATER.bas"), std::nullopt);  // not in the listing read
#endif
  fs::remove(app / "Main.bas");
  fs::create_directory(app / "Main.bas");
  EXPECT_EQ(resolver.Resolve(app, "Main.bas"), app / "Main.bas");  // now a directory, still there
}

#ifndef _WIN32
TEST(PathResolver, AFolderReachedThroughDotDotIsTheSameFolderAndListedOnce) {
  TempDir dir;
  WriteTree(dir);
  PathResolver resolver;
  const fs::path app = dir.Path() / "App";
  EXPECT_EQ(resolver.Resolve(app / "Forms", "..\\..\\shared\\util.bas"),
            dir.Path() / "Shared/Util.bas");
  // Shared was listed once, through App/Forms/../..: a file made since is not in the listing
  // that the plain way to it finds.
  dir.Write("Shared/Later.bas", "");
  EXPECT_EQ(resolver.Resolve(dir.Path() / "Shared", "LATER.bas"), std::nullopt);
  // Through a linked folder ".." is the parent of the link's target, as the system has it; the
  // path found keeps it, which dropping the link's name would get wrong.
  fs::create_directory_symlink("App/Forms", dir.Path() / "Linked");
  for (const auto& [from, path] : {std::pair{dir.Path() / "Linked", "..\\main.bas"},
                                   std::pair{dir.Path(), "Linked\\..\\main.BAS"}}) {
    SCOPED_TRACE(path);
    const auto found = resolver.Resolve(from, path);
    ASSERT_TRUE(found);
    std::error_code error;
    EXPECT_TRUE(fs::equivalent(*found, app / "Main.bas", error)) << *found;
  }
}

TEST(PathResolver, SymbolicLinksAreFollowedAndABrokenOneIsMissing) {
  TempDir dir;
  WriteTree(dir);
  const fs::path app = dir.Path() / "App";
  fs::create_symlink("Main.bas", app / "Link.bas");
  fs::create_symlink("Gone.bas", app / "Broken.bas");
  fs::create_symlink("Loop.bas", app / "Loop.bas");
  fs::create_directory_symlink("../Shared", app / "Common");
  PathResolver resolver;
  EXPECT_EQ(resolver.Resolve(app, "Link.bas"), app / "Link.bas");
  EXPECT_EQ(resolver.Resolve(app, "link.BAS"), app / "Link.bas");
  EXPECT_EQ(resolver.Resolve(app, "Broken.bas"), std::nullopt);
  EXPECT_EQ(resolver.Resolve(app, "broken.bas"), std::nullopt);
  // Cannot be looked at, but is there: its reader names the loop.
  EXPECT_EQ(resolver.Resolve(app, "Loop.bas"), app / "Loop.bas");
  EXPECT_EQ(resolver.Resolve(app, "Common\\util.bas"), app / "Common/Util.bas");
}
#endif

}  // namespace
}  // namespace tessaly::host::files
