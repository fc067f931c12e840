/*
 * Translates WebView2's permission enums into the program's own terms with switches that hold no
 * state. permissionKindTitle asks sitePermissionOf first, so a kind the program knows itself gets
 * the shared title and only the rest are worded here. Values outside the listed cases end in an
 * empty optional or in "Other", so a kind or state added by a newer runtime still gets a result.
 */
#include "host/win/permission_kinds.h"

#include "host/guards/site_answer_words.h"

namespace orvex::host::win {

std::optional<SitePermission> sitePermissionOf(COREWEBVIEW2_PERMISSION_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS:
      return SitePermission::Notifications;
    case COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION:
      return SitePermission::Geolocation;
    case COREWEBVIEW2_PERMISSION_KIND_CAMERA:
      return SitePermission::Camera;
    case COREWEBVIEW2_PERMISSION_KIND_MICROPHONE:
      return SitePermission::Microphone;
    case COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ:
      return SitePermission::Clipboard;
    case COREWEBVIEW2_PERMISSION_KIND_MULTIPLE_AUTOMATIC_DOWNLOADS:
      return SitePermission::AutomaticDownloads;
    default:
      return std::nullopt;
  }
}

std::string_view permissionKindTitle(COREWEBVIEW2_PERMISSION_KIND kind) {
  // The kinds mapped above never reach the switch below: their wording is changed in
  // permissionTitle, not here.
  if (const auto permission = sitePermissionOf(kind)) return permissionTitle(*permission);
  switch (kind) {
    case COREWEBVIEW2_PERMISSION_KIND_OTHER_SENSORS:
      return "Motion and light sensors";
    case COREWEBVIEW2_PERMISSION_KIND_FILE_READ_WRITE:
      return "Editing files";
    case COREWEBVIEW2_PERMISSION_KIND_AUTOPLAY:
      return "Playing sound by itself";
    case COREWEBVIEW2_PERMISSION_KIND_LOCAL_FONTS:
      return "Fonts on this computer";
    case COREWEBVIEW2_PERMISSION_KIND_MIDI_SYSTEM_EXCLUSIVE_MESSAGES:
      return "Music devices";
    case COREWEBVIEW2_PERMISSION_KIND_WINDOW_MANAGEMENT:
      return "Placing windows on screens";
    default:
      // Newer runtimes may keep kinds this program does not know yet.
      return "Other";
  }
}

std::optional<PermissionAnswer> answerOf(COREWEBVIEW2_PERMISSION_STATE state) {
  switch (state) {
    case COREWEBVIEW2_PERMISSION_STATE_ALLOW:
      return PermissionAnswer::Allow;
    case COREWEBVIEW2_PERMISSION_STATE_DENY:
      return PermissionAnswer::Deny;
    // The default state is the absence of an answer; readAnswers leaves such entries out.
    default:
      return std::nullopt;
  }
}

}  // namespace orvex::host::win
