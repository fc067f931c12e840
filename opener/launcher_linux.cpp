// The opener's launcher on Linux desktops: GIO for default handlers, the FileManager1 D-Bus
// service for folder windows. Nothing here builds a command line or goes through a shell.
#include <gio/gio.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <memory>

#include "opener/launcher.h"
#include "opener/posix_reveal_plan.h"
#include "opener/target_form.h"

namespace orvex::opener {
namespace {

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using ObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeText {
  void operator()(char* text) const { g_free(text); }
};
using TextPtr = std::unique_ptr<char, GFreeText>;

struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// GLib reports OS failures in its own codes; those that stand for an errno go back to it, so
// the page reads the same "(os error N)" text whichever layer met the failure.
int errnoOf(const GError& error) {
  if (error.domain == G_SPAWN_ERROR) {
    switch (error.code) {
      case G_SPAWN_ERROR_ACCES:
        return EACCES;
      case G_SPAWN_ERROR_PERM:
        return EPERM;
      case G_SPAWN_ERROR_TOO_BIG:
        return E2BIG;
      case G_SPAWN_ERROR_NOEXEC:
        return ENOEXEC;
      case G_SPAWN_ERROR_NAMETOOLONG:
        return ENAMETOOLONG;
      case G_SPAWN_ERROR_NOENT:
        return ENOENT;
      case G_SPAWN_ERROR_NOMEM:
        return ENOMEM;
      case G_SPAWN_ERROR_NOTDIR:
        return ENOTDIR;
      case G_SPAWN_ERROR_LOOP:
        return ELOOP;
      case G_SPAWN_ERROR_TXTBUSY:
        return ETXTBSY;
      case G_SPAWN_ERROR_IO:
        return EIO;
      case G_SPAWN_ERROR_NFILE:
        return ENFILE;
      case G_SPAWN_ERROR_MFILE:
        return EMFILE;
      case G_SPAWN_ERROR_INVAL:
        return EINVAL;
      case G_SPAWN_ERROR_ISDIR:
        return EISDIR;
      case G_SPAWN_ERROR_LIBBAD:
        return ELIBBAD;
      default:
        return 0;
    }
  }
  if (error.domain == G_IO_ERROR) {
    switch (error.code) {
      case G_IO_ERROR_NOT_FOUND:
        return ENOENT;
      case G_IO_ERROR_PERMISSION_DENIED:
        return EACCES;
      default:
        return 0;
    }
  }
  return 0;
}

OpenerError failureOf(const GError& error) {
  const int code = errnoOf(error);
  return code != 0 ? osError(code) : systemFailure(std::string{error.message});
}

bool holdsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

bool isDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A target with a scheme ("https:", "mailto:") is a URI; anything else is a local path, which
// must exist so that a missing file fails with its OS error rather than a handler's wording.
OpenerResult<std::string> uriOf(const std::string& target) {
  if (isUrlTarget(target)) return target;
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) return std::unexpected(osError(errno));
  ObjectPtr<GFile> file{g_file_new_for_path(target.c_str())};
  TextPtr uri{g_file_get_uri(file.get())};
  return std::string{uri.get()};
}

// What this program set in its environment for itself alone (host/gtk/spelling_words.cpp: the
// spelling checker's word folder, in our profile). A program started for the person gets the
// person's environment, or it would keep its learned words in our profile instead of its own.
constexpr std::array<const char*, 1> kOwnVariables{"ENCHANT_CONFIG_DIR"};

OpenerResult<void> openWithDefaultHandler(const std::string& target) {
  auto uri = uriOf(target);
  if (!uri) return std::unexpected(std::move(uri.error()));
  ObjectPtr<GAppLaunchContext> launch{g_app_launch_context_new()};
  for (const char* name : kOwnVariables) g_app_launch_context_unsetenv(launch.get(), name);
  GError* raw = nullptr;
  if (!g_app_info_launch_default_for_uri(uri->c_str(), launch.get(), &raw)) {
    ErrorPtr error{raw};
    return std::unexpected(failureOf(*error));
  }
  return {};
}

OpenerResult<void> startProgram(const std::string& program, const std::string& target) {
  // The target is the program's one argument: no shell sees it, and it cannot pass for an option.
  const std::string argument = programArgument(target);
  const char* argv[] = {program.c_str(), argument.c_str(), nullptr};
  char** environment = g_get_environ();
  for (const char* name : kOwnVariables) environment = g_environ_unsetenv(environment, name);
  const std::unique_ptr<char*, decltype(&g_strfreev)> ownEnvironment{environment, &g_strfreev};
  GError* raw = nullptr;
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL);
  if (!g_spawn_async(nullptr, const_cast<char**>(argv), environment, flags, nullptr, nullptr,
                     nullptr, &raw)) {
    ErrorPtr error{raw};
    return std::unexpected(failureOf(*error));
  }
  return {};
}

std::string fileUri(const std::string& path) {
  ObjectPtr<GFile> file{g_file_new_for_path(path.c_str())};
  TextPtr uri{g_file_get_uri(file.get())};
  return uri.get();
}

// Asks the desktop's file manager to show `uris` ("ShowItems": selected in their folder;
// "ShowFolders": the folders themselves). False when no file manager answers.
bool callFileManager(const char* method, const std::vector<std::string>& paths) {
  GError* raw = nullptr;
  ObjectPtr<GDBusConnection> bus{g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw)};
  if (!bus) {
    ErrorPtr error{raw};
    return false;
  }
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  for (const std::string& path : paths) g_variant_builder_add(&uris, "s", fileUri(path).c_str());
  VariantPtr reply{g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", method, g_variant_new("(ass)", &uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw)};
  if (!reply) {
    ErrorPtr error{raw};
    return false;
  }
  return true;
}

class LinuxLauncher final : public Launcher {
 public:
  OpenerResult<void> openTarget(const std::string& target,
                                const std::optional<std::string>& program) override {
    if (holdsNul(target) || (program && holdsNul(*program))) {
      return std::unexpected(osError(EINVAL));
    }
    if (program) return startProgram(*program, target);
    // A URL is never looked up as a path: "https://x" must not show a folder "./https:/x".
    if (!isUrlTarget(target) && isDirectory(target) && callFileManager("ShowFolders", {target})) {
      return {};
    }
    return openWithDefaultHandler(target);
  }

  OpenerResult<void> revealItems(const std::vector<std::string>& paths) override {
    auto prepared = preparePosixRevealPaths(paths);
    if (!prepared) return std::unexpected(std::move(prepared.error()));
    auto groups = groupByPosixFolder(*prepared);
    if (!groups) return std::unexpected(std::move(groups.error()));
    for (const PosixFolderGroup& group : *groups) {
      if (callFileManager("ShowItems", group.items)) continue;
      if (auto opened = openWithDefaultHandler(group.folder); !opened) return opened;
    }
    return {};
  }
};

}  // namespace

std::unique_ptr<Launcher> makeSystemLauncher() { return std::make_unique<LinuxLauncher>(); }

}  // namespace orvex::opener
