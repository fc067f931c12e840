#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace orvex::host {

// A size as a person reads it, in the decimal units file managers use: "512 bytes", "1.2 kB",
// "10 MB" (one decimal below ten of a unit, none from ten on).
std::string byteSizeText(std::uint64_t bytes);

// How far a download has come: "1.2 MB of 10 MB" when its size is known (`total`), otherwise
// what has arrived so far. A server that sends more than it announced is not believed: then
// only what has arrived is said.
std::string downloadProgressText(std::uint64_t received, std::optional<std::uint64_t> total);

// How much of `total` has arrived, from 0 to 1.
double downloadFraction(std::uint64_t received, std::uint64_t total);

// How often a row redraws its progress at most: data arrives in many small pieces, and a
// redraw for each would keep the window busy for a number nobody can read that fast.
inline constexpr std::chrono::milliseconds kDownloadProgressPace{250};

// The rows of finished downloads a view's window keeps, the latest ones: each stays until the
// person closes it, so a page downloading file after file would otherwise pile them past the
// window's height.
inline constexpr std::size_t kFinishedRowsShown = 3;

}  // namespace orvex::host
