/*
 * Keeps objects under number ids in one mutex-guarded table, each reachable only with the owner
 * and kind it was stored under. An object enters either directly or in two steps: a place is
 * reserved against a limit, then filled once the object exists. Places and entries sit in separate
 * maps but draw ids from one counter, so an id is never used twice. Dropping an owner clears both
 * maps, which makes a later fill fail.
 */
#include "host/builtin/resource_table.h"

#include <algorithm>
#include <vector>

namespace orvex::host {

ResourceTable::Id ResourceTable::insert(std::string owner, ResourceKind kind,
                                        std::shared_ptr<void> object) {
  std::lock_guard lock(mutex_);
  const Id id = next_++;
  entries_.emplace(id, Entry{std::move(owner), kind, std::move(object)});
  return id;
}

std::shared_ptr<void> ResourceTable::find(std::string_view owner, Id id, ResourceKind kind) const {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(id);
  if (found == entries_.end() || found->second.owner != owner || found->second.kind != kind) {
    return nullptr;
  }
  return found->second.object;
}

bool ResourceTable::close(std::string_view owner, Id id) {
  // Objects are let go outside the lock: their destructors may take long or use the table.
  std::shared_ptr<void> dropped;
  {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(id);
    if (found == entries_.end() || found->second.owner != owner) return false;
    dropped = std::move(found->second.object);
    entries_.erase(found);
  }
  return true;
}

// A place that was moved from or filled has a null table and frees nothing; otherwise the table
// must still be alive here.
ResourceTable::Place::~Place() {
  if (table_ != nullptr) table_->release(id_);
}

std::optional<ResourceTable::Place> ResourceTable::hold(std::string owner, ResourceKind kind,
                                                        std::size_t limit) {
  std::lock_guard lock(mutex_);
  // Counting and reserving share one lock, so two callers cannot both take the last slot. With
  // limit 8, five entries and three places already refuse.
  if (countLocked(owner, kind) >= limit) return std::nullopt;
  const Id id = next_++;
  places_.emplace(id, Entry{std::move(owner), kind, nullptr});
  // Moving into the optional nulls the temporary's table pointer; otherwise its destructor would
  // lock the held mutex again.
  return Place(this, id);
}

std::optional<ResourceTable::Id> ResourceTable::fillPlace(Place place,
                                                          std::shared_ptr<void> object) {
  // Disarms the place's destructor. An already emptied place becomes id 0, which matches nothing
  // because ids start at 1.
  const Id placeId = std::exchange(place.table_, nullptr) != nullptr ? place.id_ : 0;
  std::lock_guard lock(mutex_);
  auto held = places_.find(placeId);
  // Gone with its document: the object is let go with the caller's reference, outside the lock.
  if (held == places_.end()) return std::nullopt;
  Entry entry = std::move(held->second);
  places_.erase(held);
  entry.object = std::move(object);
  // The entry gets a fresh id: in a new table, hold takes 1 and fill returns 2.
  const Id id = next_++;
  entries_.emplace(id, std::move(entry));
  return id;
}

void ResourceTable::release(Id place) {
  std::lock_guard lock(mutex_);
  // Does nothing when forget already removed the place.
  places_.erase(place);
}

void ResourceTable::forget(std::string_view owner) {
  std::vector<std::shared_ptr<void>> dropped;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(places_, [&](const auto& place) { return place.second.owner == owner; });
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->second.owner == owner) {
        dropped.push_back(std::move(it->second.object));
        it = entries_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

// The caller must hold the mutex, which is not recursive.
std::size_t ResourceTable::countLocked(std::string_view owner,
                                       std::optional<ResourceKind> kind) const {
  const auto counted = [&](const auto& entry) {
    return entry.second.owner == owner && (!kind || entry.second.kind == *kind);
  };
  return static_cast<std::size_t>(std::ranges::count_if(entries_, counted) +
                                  std::ranges::count_if(places_, counted));
}

std::size_t ResourceTable::count(std::string_view owner) const {
  std::lock_guard lock(mutex_);
  return countLocked(owner, std::nullopt);
}

std::size_t ResourceTable::count(std::string_view owner, ResourceKind kind) const {
  std::lock_guard lock(mutex_);
  return countLocked(owner, kind);
}

}  // namespace orvex::host
