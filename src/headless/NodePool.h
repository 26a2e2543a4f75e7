// Spare nodes of a node-based map (std::map, std::unordered_map), so that a map whose size stays
// level in steady play allocates nothing while its entries come and go: an erased entry's node is
// kept and the next new entry takes it, key and value set anew.
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace grim::headless {

template <class Map>
class NodePool {
public:
    // Keeps at most `keep` spare nodes; the spares' list is made at that size at once.
    explicit NodePool(std::size_t keep = 4096) : keep_(keep) { spare_.reserve(keep); }

    // The entry of a key the map does not hold, from a spare node when there is one. `reset`
    // makes a reused node's value new again (it may keep the capacity the value held); a fresh
    // node's value is value-initialised.
    template <class Reset>
    typename Map::mapped_type& Insert(Map& map, const typename Map::key_type& key, Reset&& reset) {
        if (spare_.empty()) return map[key];
        typename Map::node_type node = std::move(spare_.back());
        spare_.pop_back();
        node.key() = key;
        reset(node.mapped());
        return map.insert(std::move(node)).position->second;
    }
    // Removes the entry, keeping its node; the iterator after it.
    typename Map::iterator Erase(Map& map, typename Map::iterator it) {
        auto next = std::next(it);
        typename Map::node_type node = map.extract(it);
        if (spare_.size() < keep_) spare_.push_back(std::move(node));
        return next;
    }
    // Removes the key's entry when there is one.
    void Erase(Map& map, const typename Map::key_type& key) {
        if (auto it = map.find(key); it != map.end()) Erase(map, it);
    }

private:
    std::size_t keep_;
    std::vector<typename Map::node_type> spare_;
};

}  // namespace grim::headless
