/*
 * Gives the display names of permissions and answers through two fixed mappings that keep no
 * state. The strings returned are literals, so the views stay valid for the whole run.
 */
#include "host/guards/site_answer_words.h"

namespace orvex::host {

std::string_view permissionTitle(SitePermission permission) {
  // A switch without a default, so that a new permission cannot be shown without a name.
  switch (permission) {
    case SitePermission::Notifications:
      return "Notifications";
    case SitePermission::Geolocation:
      return "Location";
    case SitePermission::Camera:
      return "Camera";
    case SitePermission::Microphone:
      return "Microphone";
    case SitePermission::ScreenCapture:
      return "Screen sharing";
    case SitePermission::DeviceInfo:
      return "Names of cameras and microphones";
    case SitePermission::PointerLock:
      return "Hiding the pointer";
    case SitePermission::MediaKeys:
      return "Protected media";
    case SitePermission::StorageAccess:
      return "Storage while embedded";
    case SitePermission::Clipboard:
      return "Clipboard";
    case SitePermission::AutomaticDownloads:
      return "Several downloads";
  }
  // Reached only by a value that matches no case above; returning here keeps the function defined
  // for it.
  return "Other";
}

std::string_view answerTitle(PermissionAnswer answer) {
  // Whatever is not Allow reads as refused, so an unexpected value is never displayed as a grant.
  return answer == PermissionAnswer::Allow ? "Allowed" : "Refused";
}

}  // namespace orvex::host
