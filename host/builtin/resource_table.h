#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

  // A place held for an object still being made (an image decoding on a worker). It counts
  // among its owner's entries from the start, so that a limit checked before the work still
  // holds once it is done; it goes with its owner's document, so that an object finished after
  // the document went is dropped instead of kept for the next one. Let go unfilled, it is freed.
  class Place {
   public:
    Place(Place&& other) noexcept : table_(std::exchange(other.table_, nullptr)), id_(other.id_) {}
    Place& operator=(Place&&) = delete;
    ~Place();

   private:
    friend class ResourceTable;
    Place(ResourceTable* table, Id id) : table_(table), id_(id) {}
    ResourceTable* table_;
    Id id_;
  };

  // A place for an object of `kind` of `owner`; none when `owner` has `limit` of them already,
  // places held included.
  std::optional<Place> hold(std::string owner, ResourceKind kind, std::size_t limit);
  // Puts `object` into its place; its id, or none when the owner's document went meanwhile
  // (the table then keeps nothing).
  template <typename T>
  std::optional<Id> fill(Place place, std::shared_ptr<T> object) {
    return fillPlace(std::move(place), std::static_pointer_cast<void>(std::move(object)));
  }

  // Drops the table's reference, whatever its kind; false when `owner` has no such id.
  bool close(std::string_view owner, Id id);
  // Drops every entry and every place held of `owner`.
  void forget(std::string_view owner);
  // How many entries `owner` has, of any kind or of one, places held included.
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
  std::optional<Id> fillPlace(Place place, std::shared_ptr<void> object);
  void release(Id place);
  std::size_t countLocked(std::string_view owner, std::optional<ResourceKind> kind) const;

  mutable std::mutex mutex_;
  Id next_ = 1;
  std::map<Id, Entry> entries_;
  // Places held, by an id of their own that no entry ever gets; their objects are empty.
  std::map<Id, Entry> places_;
};

}  // namespace orvex::host
