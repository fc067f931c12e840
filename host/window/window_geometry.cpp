#include "host/window/window_geometry.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <span>

#include "host/window/zoom_levels.h"

namespace orvex::host {
namespace {

// Written first; a later format says so with a header of its own, which this version ignores.
constexpr std::string_view kHeader = "# Orvex: where the main window was and how large";
// What editors that save UTF-8 "with signature" put first.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// More monitors than any desk has; the rest are not looked at, which bounds the work per start.
constexpr std::size_t kMaxWorkAreas = 32;

// The next line of `text` without its line break (LF or CR LF); the rest stays in `text`.
std::string_view nextLine(std::string_view& text) {
  const auto end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// A whole decimal number within ±kMaxGeometryCoordinate: no sign but '-', no spaces.
std::optional<int> coordinate(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  if (value < -kMaxGeometryCoordinate || value > kMaxGeometryCoordinate) return std::nullopt;
  return value;
}

std::optional<int> extent(std::string_view text) {
  const auto value = coordinate(text);
  if (!value || *value <= 0) return std::nullopt;
  return value;
}

std::optional<bool> flag(std::string_view text) {
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

// The values as read, each at most once.
struct Fields {
  std::optional<int> x, y, width, height;
  std::optional<bool> maximized;
  // Unlike the others, damage here costs only the zoom: damaged or given twice, it is the default.
  double zoom = kDefaultZoom;
  int zoomLines = 0;
};

// Fills the field `key` names from `value`; false when the value is damaged or given twice.
// Keys this version does not know are left alone.
bool readField(Fields& fields, std::string_view key, std::string_view value) {
  const auto set = [](auto& field, auto parsed) {
    if (field || !parsed) return false;
    field = parsed;
    return true;
  };
  if (key == "x") return set(fields.x, coordinate(value));
  if (key == "y") return set(fields.y, coordinate(value));
  if (key == "width") return set(fields.width, extent(value));
  if (key == "height") return set(fields.height, extent(value));
  if (key == "maximized") return set(fields.maximized, flag(value));
  if (key == "zoom") {
    ++fields.zoomLines;
    fields.zoom = fields.zoomLines == 1 ? readZoom(value).value_or(kDefaultZoom) : kDefaultZoom;
  }
  return true;
}

std::int64_t area(const Rect& r) {
  return static_cast<std::int64_t>(r.width) * static_cast<std::int64_t>(r.height);
}

std::optional<Rect> intersection(const Rect& a, const Rect& b) {
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return std::nullopt;
  return Rect{left, top, right - left, bottom - top};
}

// How much of `r` the work areas cover together. Monitors may overlap (mirrored ones do), so the
// parts are not simply added: the plane is cut along every edge and each piece counted once.
std::int64_t coveredArea(const Rect& r, std::span<const Rect> workAreas) {
  std::vector<Rect> parts;
  for (const Rect& area : workAreas) {
    if (const auto part = intersection(r, area)) parts.push_back(*part);
  }
  std::vector<int> xs, ys;
  for (const Rect& p : parts) {
    xs.insert(xs.end(), {p.x, p.x + p.width});
    ys.insert(ys.end(), {p.y, p.y + p.height});
  }
  std::ranges::sort(xs);
  std::ranges::sort(ys);
  std::int64_t covered = 0;
  for (std::size_t i = 1; i < xs.size(); ++i) {
    for (std::size_t j = 1; j < ys.size(); ++j) {
      const Rect piece{xs[i - 1], ys[j - 1], xs[i] - xs[i - 1], ys[j] - ys[j - 1]};
      if (area(piece) == 0) continue;
      const bool inside = std::ranges::any_of(parts, [&](const Rect& p) {
        return piece.x >= p.x && piece.y >= p.y && piece.x + piece.width <= p.x + p.width &&
               piece.y + piece.height <= p.y + p.height;
      });
      if (inside) covered += area(piece);
    }
  }
  return covered;
}

bool mostlyOn(const Rect& r, std::span<const Rect> workAreas) {
  return 2 * coveredArea(r, workAreas) >= area(r);
}

// Centred on `area`; a window larger than the area keeps its top left corner on it, where its
// title bar stays reachable.
Point centredOn(const Rect& area, Size size) {
  return {area.x + std::max(0, (area.width - size.width) / 2),
          area.y + std::max(0, (area.height - size.height) / 2)};
}

Size atLeast(Size size, Size minimum) {
  return {std::max(size.width, minimum.width), std::max(size.height, minimum.height)};
}

bool usable(const Rect& r) {
  return r.width > 0 && r.height > 0 && r.width <= kMaxGeometryCoordinate &&
         r.height <= kMaxGeometryCoordinate && r.x >= -kMaxGeometryCoordinate &&
         r.x <= kMaxGeometryCoordinate && r.y >= -kMaxGeometryCoordinate &&
         r.y <= kMaxGeometryCoordinate;
}

// The work areas worth judging by, the primary first: what a broken report could make overflow
// is left out, and so are monitors past the first kMaxWorkAreas, which bounds the work per start.
std::vector<Rect> usableAreas(const Desktop& desktop) {
  std::vector<Rect> areas;
  for (const Rect& area : desktop.workAreas) {
    if (areas.size() == kMaxWorkAreas) break;
    if (usable(area)) areas.push_back(area);
  }
  return areas;
}

// The work area the window opens on: the one most of `r` lies on; none when it lies on none.
std::optional<Rect> homeOf(const Rect& r, std::span<const Rect> areas) {
  std::optional<Rect> home;
  std::int64_t most = 0;
  for (const Rect& candidate : areas) {
    const auto part = intersection(r, candidate);
    if (part && area(*part) > most) {
      most = area(*part);
      home = candidate;
    }
  }
  return home;
}

// `at` moved as little as needed for `size` and the frame around it to lie on `area`; the size
// fits there (fittedTo), so there is always such a place.
Point movedOnto(const Rect& area, Point at, Size size, Size frame) {
  const int right = area.x + area.width - size.width - frame.width;
  const int bottom = area.y + area.height - size.height - frame.height;
  return {std::clamp(at.x, area.x, std::max(area.x, right)),
          std::clamp(at.y, area.y, std::max(area.y, bottom))};
}

std::optional<Placement> restoredPlacement(const SavedGeometry& saved, std::span<const Rect> areas,
                                           const Desktop& desktop, Size minimum) {
  if (areas.empty()) return std::nullopt;
  const bool placed = desktop.positionsAreOurs && saved.position;
  const Point at = placed ? *saved.position : centredOn(areas.front(), saved.size);
  const Rect asSaved{at.x, at.y, saved.size.width, saved.size.height};
  if (!usable(asSaved)) return std::nullopt;
  const auto home = placed ? homeOf(asSaved, areas) : std::optional(areas.front());
  if (!home) return std::nullopt;
  const Size least = fittedTo(minimum, *home, desktop.frame);
  const Size raised = atLeast(saved.size, least);
  const Point judgedAt = placed ? at : centredOn(*home, raised);
  const Rect judged{judgedAt.x, judgedAt.y, raised.width, raised.height};
  if (!usable(judged) || !mostlyOn(judged, areas)) return std::nullopt;
  const Size size = fittedTo(raised, *home, desktop.frame);
  // A size the program changed may not fit where the person left the window.
  const Point fittedAt =
      size == saved.size ? judgedAt : movedOnto(*home, judgedAt, size, desktop.frame);
  return Placement{.size = size,
                   .minimum = least,
                   .position = desktop.positionsAreOurs ? std::optional(fittedAt) : std::nullopt,
                   .maximized = saved.maximized,
                   .restored = true};
}

}  // namespace

std::string windowGeometryText(const SavedGeometry& geometry) {
  std::string text(kHeader);
  text += '\n';
  if (geometry.position) {
    text += "x=" + std::to_string(geometry.position->x) + '\n';
    text += "y=" + std::to_string(geometry.position->y) + '\n';
  }
  text += "width=" + std::to_string(geometry.size.width) + '\n';
  text += "height=" + std::to_string(geometry.size.height) + '\n';
  text += geometry.maximized ? "maximized=true\n" : "maximized=false\n";
  text += "zoom=" + zoomText(geometry.zoom) + '\n';
  return text;
}

std::optional<SavedGeometry> readWindowGeometry(std::string_view text) {
  if (text.size() > kMaxWindowGeometryFileBytes) return std::nullopt;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  if (nextLine(text) != kHeader) return std::nullopt;
  Fields fields;
  while (!text.empty()) {
    const std::string_view line = nextLine(text);
    if (line.empty() || line.front() == '#') continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    if (!readField(fields, line.substr(0, equals), line.substr(equals + 1))) return std::nullopt;
  }
  if (!fields.width || !fields.height || fields.x.has_value() != fields.y.has_value()) {
    return std::nullopt;
  }
  SavedGeometry geometry{.position = std::nullopt,
                         .size = {*fields.width, *fields.height},
                         .maximized = fields.maximized.value_or(false),
                         .zoom = fields.zoom};
  if (fields.x) geometry.position = Point{*fields.x, *fields.y};
  return geometry;
}

Size fittedTo(Size wanted, const Rect& area, Size frame) {
  return {std::clamp(area.width - frame.width, 1, std::max(1, wanted.width)),
          std::clamp(area.height - frame.height, 1, std::max(1, wanted.height))};
}

Placement placementFor(const std::optional<SavedGeometry>& saved, const Desktop& desktop,
                       Size minimum, const FirstRun& firstRun) {
  const std::vector<Rect> areas = usableAreas(desktop);
  if (saved) {
    if (auto restored = restoredPlacement(*saved, areas, desktop, minimum)) return *restored;
  }
  Placement first{.size = atLeast(firstRun.size, minimum),
                  .minimum = minimum,
                  .position = std::nullopt,
                  .maximized = false,
                  .restored = false};
  if (!areas.empty()) {
    first.minimum = fittedTo(minimum, areas.front(), desktop.frame);
    first.size = fittedTo(atLeast(firstRun.size, first.minimum), areas.front(), desktop.frame);
  }
  if (!desktop.positionsAreOurs) return first;
  if (firstRun.position) {
    first.position = firstRun.position;
  } else if (!areas.empty()) {
    first.position =
        movedOnto(areas.front(), centredOn(areas.front(), first.size), first.size, desktop.frame);
  }
  return first;
}

SavedGeometry keptGeometry(const std::optional<SavedGeometry>& onFile, const SavedGeometry& asShown,
                           const SavedGeometry& now) {
  SavedGeometry kept = onFile.value_or(now);
  if (now.position != asShown.position || now.size != asShown.size) {
    kept.position = now.position;
    kept.size = now.size;
  }
  if (now.maximized != asShown.maximized) kept.maximized = now.maximized;
  kept.zoom = now.zoom;
  return kept;
}

}  // namespace orvex::host
