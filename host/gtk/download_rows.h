#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orvex::host::gtk {

// The area in a view's window where its downloads show, one row each, at the window's bottom
// right corner; hidden while it has no row.
GtkWidget* newDownloadArea();

// One download's row: its name, how much has arrived of how much and a bar of it, and a button
// to cancel it while it runs. A finished row stays, with its size and a close button, until the
// person closes it; so does a failed one, saying so. A window keeps the latest few of each
// (kFinishedRowsShown, kFailedRowsShown), the oldest going first.
class DownloadRow {
 public:
  // A row at the end of `area`; `cancel` is called when the person cancels the download.
  DownloadRow(GtkWidget* area, const std::string& name, std::function<void()> cancel);
  ~DownloadRow();
  DownloadRow(const DownloadRow&) = delete;
  DownloadRow& operator=(const DownloadRow&) = delete;

  // More has arrived; `total`: the size, when known. Drawn at kDownloadProgressPace at most.
  void progressed(std::uint64_t received, std::optional<std::uint64_t> total);
  // The download is complete: `size` bytes. The row is the person's from now on. `order`
  // increases from one kept row to the next, so that the oldest go first.
  void finished(std::uint64_t size, std::size_t order);
  // The download failed; the row says so and is the person's from now on.
  void failed(std::size_t order);
  // The row goes (a cancelled download).
  void remove();

 private:
  void draw();
  void keep(const char* kind, std::size_t limit, std::size_t order);

  std::function<void()> cancel_;
  // Each cleared if the window goes first.
  GtkWidget* row_ = nullptr;
  GtkWidget* bar_ = nullptr;
  GtkWidget* size_ = nullptr;
  GtkWidget* cancelButton_ = nullptr;
  std::uint64_t received_ = 0;
  std::optional<std::uint64_t> total_;
  guint drawTimer_ = 0;
};

}  // namespace orvex::host::gtk
