#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace orvex::host {

// What a resource id stands for.
enum class ResourceKind { Image, Menu, MenuItem, TrayIcon };

// The native objects that pages made and refer to by number: images, menus, menu items and tray
// icons. Every id is new for the life of the program, so a page holding a closed id can never
// reach a later object through it. An entry belongs to the document (web view) that made it and
// is reachable from that document only; when the document goes, its entries go, as its event
// listeners do. The table holds one reference: whoever still uses an object after `close` keeps
// it alive through its own.
class ResourceTable {
 public:
  using Id = std::uint64_t;

  // The one answer for an id that is not there, not of the kind asked for, or not the caller's.
  static constexpr std::string_view kInvalidId = "resource id is not valid";

  template <typename T>
  Id add(std::string owner, ResourceKind kind, std::shared_ptr<T> object) {
    return insert(std::move(owner), kind, std::static_pointer_cast<void>(std::move(object)));
  }

  // The object behind `id` when `owner` made it and it is of `kind`; else kInvalidId.
  template <typename T>
  std::expected<std::shared_ptr<T>, std::string> get(std::string_view owner, Id id,
                                                     ResourceKind kind) const {
    auto found = find(owner, id, kind);
    if (!found) return std::unexpected(std::string(kInvalidId));
    return std::static_pointer_cast<T>(std::move(found));
  }

  // Drops the table's reference, whatever its kind; false when `owner` has no such id.
  bool close(std::string_view owner, Id id);
  // Drops every entry of `owner`.
  void forget(std::string_view owner);
  // How many entries `owner` has, of any kind or of one.
  std::size_t count(std::string_view owner) const;
  std::size_t count(std::string_view owner, ResourceKind kind) const;

 private:
  struct Entry {
    std::string owner;
    ResourceKind kind;
    std::shared_ptr<void> object;
  };

  Id insert(std::string owner, ResourceKind kind, std::shared_ptr<void> object);
  std::shared_ptr<void> find(std::string_view owner, Id id, ResourceKind kind) const;

  mutable std::mutex mutex_;
  Id next_ = 1;
  std::map<Id, Entry> entries_;
};

}  // namespace orvex::host
