/*
 * Checks how the text of a user folder file becomes a map from the name between XDG_ and _DIR to
 * an absolute path. One table feeds whole file texts to parseUserDirs with /home/u as the home
 * folder; lines that don't fit the form add no entry and raise no error.
 */
#include "host/gtk/user_dirs.h"

#include <gtest/gtest.h>

namespace orvex::host::gtk {
namespace {

using Folders = std::map<std::string, std::string>;

TEST(UserDirs, ReadsTheLinesTheDesktopWritesAndSkipsWhatItWouldSkip) {
  const struct {
    const char* name;
    const char* text;
    // Compared as a whole map, so an entry too many fails a case just as a missing one does.
    Folders expected;
  } cases[] = {
      {"as written by the desktop",
       "# This file is written by the desktop\n"
       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n",
       {{"DESKTOP", "/home/u/Desktop"}, {"DOWNLOAD", "/home/u/Downloads"}}},
      {"absolute values and blanks around",
       "  XDG_MUSIC_DIR = \"/srv/music/\"\n",
       {{"MUSIC", "/srv/music"}}},
      {"home itself, as set for a turned-off folder",
       "XDG_PUBLICSHARE_DIR=\"$HOME/\"\n",
       {{"PUBLICSHARE", "/home/u"}}},
      {"home without a separator", "XDG_TEMPLATES_DIR=\"$HOME\"", {{"TEMPLATES", "/home/u"}}},
      {"escapes",
       "XDG_VIDEOS_DIR=\"$HOME/My \\\"Videos\\\\\"\r\n",
       {{"VIDEOS", "/home/u/My \"Videos\\"}}},
      {"a later line wins", "XDG_MUSIC_DIR=\"/a\"\nXDG_MUSIC_DIR=\"/b\"\n", {{"MUSIC", "/b"}}},
      {"relative values are not folders", "XDG_MUSIC_DIR=\"Music\"\n", {}},
      {"another variable than HOME", "XDG_MUSIC_DIR=\"$HOMEDIR/Music\"\n", {}},
      {"no closing quote", "XDG_MUSIC_DIR=\"/srv/music\n", {}},
      {"no quotes", "XDG_MUSIC_DIR=/srv/music\n", {}},
      {"no name", "XDG__DIR=\"/srv\"\n", {}},
      {"not a folder line", "PATH=\"/bin\"\nXDG_MUSIC=\"/x\"\n", {}},
      {"commented out", "#XDG_MUSIC_DIR=\"/srv\"\n", {}},
      {"empty", "", {}},
  };
  // The home folder is passed in and replaces a leading $HOME: "$HOME/Desktop" gives
  // /home/u/Desktop, while "$HOME/" gives /home/u without the slash.
  for (const auto& c : cases) EXPECT_EQ(parseUserDirs(c.text, "/home/u"), c.expected) << c.name;
}

}  // namespace
}  // namespace orvex::host::gtk
