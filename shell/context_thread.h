#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace orvex {

// The generated context assembles large records by value; 8 MiB is eight times the main
// thread's stack and is not configurable.
inline constexpr std::size_t kContextThreadStackBytes = std::size_t{8} << 20;
// Short enough for the 15-character limit of Linux thread names.
inline constexpr std::string_view kContextThreadName = "ctx-generator";

// Starts `body` on a new thread named `name` with `stackBytes` of stack (a reservation where the
// system distinguishes reserving from committing) and waits for it without a time limit.
// The error is the system's reason when the thread cannot be created.
using ThreadSpawner = std::function<std::expected<void, std::string>(
    std::string_view name, std::size_t stackBytes, std::function<void()> body)>;

// The system's thread creation (context_thread_linux.cpp / context_thread_win.cpp).
std::expected<void, std::string> spawnAndJoin(std::string_view name, std::size_t stackBytes,
                                              std::function<void()> body);

// "<system text> (os error N)" for a system error number.
std::string osErrorText(int code);

}  // namespace orvex
