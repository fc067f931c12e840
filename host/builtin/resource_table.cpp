/*
 * Keeps shared objects under numeric ids, each tied to the text of its owner and to a kind. One
 * mutex guards both the map and the id counter, and each method holds it for its whole look at
 * them. Lookups hand out a further reference, while removal only gives up the table's own.
 */
#include "host/builtin/resource_table.h"

#include <algorithm>
#include <vector>

namespace orvex::host {

ResourceTable::Id ResourceTable::insert(std::string owner, ResourceKind kind,
                                        std::shared_ptr<void> object) {
  std::lock_guard lock(mutex_);
  // The counter only rises, so after id 3 is closed the next insert still gets a fresh number and
  // the emplace below meets no existing key.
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
  // The reference is copied while the lock is held, so a close() on another thread cannot destroy
  // the object before the caller has its own share.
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

void ResourceTable::forget(std::string_view owner) {
  // Declared outside the locked block, as in close(), so the objects are destroyed after the mutex
  // is released.
  std::vector<std::shared_ptr<void>> dropped;
  {
    std::lock_guard lock(mutex_);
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

std::size_t ResourceTable::count(std::string_view owner) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::ranges::count_if(
      entries_, [&](const auto& entry) { return entry.second.owner == owner; }));
}

std::size_t ResourceTable::count(std::string_view owner, ResourceKind kind) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::ranges::count_if(entries_, [&](const auto& entry) {
    return entry.second.owner == owner && entry.second.kind == kind;
  }));
}

}  // namespace orvex::host
