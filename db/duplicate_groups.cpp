#include "db/duplicate_groups.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace {

bool place_matches(const DuplicateKey& a, const DuplicateKey& b) {
  const bool street = !(a.house.empty() && a.street.empty()) && a.house == b.house && a.street == b.street &&
                      (a.zip5 == b.zip5 || a.zip5.empty() || b.zip5.empty());
  const bool phone = !a.zip5.empty() && a.zip5 == b.zip5 && !a.phone.empty() && a.phone == b.phone;
  return street || phone;
}

struct Pair {
  int strength;
  size_t a;
  size_t b;
};

uint64_t mix(uint64_t h, const std::string& s) {
  for (const char c : s) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
  return (h ^ 0xFF) * 1099511628211ULL;  // a separator, so "AB"+"C" is not "A"+"BC"
}

constexpr uint64_t k_hash_start = 14695981039346656037ULL;

// Candidates share a bucket: the same last name and street, or the same last
// name, zip code and phone. Buckets are runs of equal hashes after a sort;
// a hash that two buckets share only costs compares, as every pair is
// checked in full.
std::vector<Pair> candidate_pairs(const std::vector<DuplicateKey>& keys) {
  std::vector<std::pair<uint64_t, size_t>> by_street;
  std::vector<std::pair<uint64_t, size_t>> by_phone;
  by_street.reserve(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    const DuplicateKey& k = keys[i];
    if (k.last.empty()) continue;
    const uint64_t last = mix(k_hash_start, k.last);
    if (!(k.house.empty() && k.street.empty())) by_street.emplace_back(mix(mix(last, k.house), k.street), i);
    if (!k.zip5.empty() && !k.phone.empty()) by_phone.emplace_back(mix(mix(last, k.zip5), k.phone), i);
  }
  std::vector<Pair> pairs;
  auto compare_runs = [&](std::vector<std::pair<uint64_t, size_t>>& bucketed) {
    std::sort(bucketed.begin(), bucketed.end());
    for (size_t start = 0; start < bucketed.size();) {
      size_t end = start + 1;
      while (end < bucketed.size() && bucketed[end].first == bucketed[start].first) ++end;
      for (size_t x = start; x < end; ++x)
        for (size_t y = x + 1; y < end; ++y) {
          const size_t i = bucketed[x].second;
          const size_t j = bucketed[y].second;
          int strength = 0;
          if (same_person_name(keys[i], keys[j], &strength) && place_matches(keys[i], keys[j]))
            pairs.push_back({strength, std::min(i, j), std::max(i, j)});
        }
      start = end;
    }
  };
  compare_runs(by_street);
  compare_runs(by_phone);
  auto order = [&](const Pair& p) { return std::make_tuple(p.strength, keys[p.a].number, keys[p.b].number); };
  std::sort(pairs.begin(), pairs.end(), [&](const Pair& l, const Pair& r) { return order(l) < order(r); });
  pairs.erase(std::unique(pairs.begin(), pairs.end(), [](const Pair& l, const Pair& r) { return l.a == r.a && l.b == r.b; }),
              pairs.end());
  return pairs;
}

std::vector<AddressGroup> sorted_groups(const std::vector<DuplicateKey>& keys,
                                        const std::vector<std::vector<size_t>>& members) {
  std::vector<AddressGroup> groups;
  for (const auto& m : members) {
    if (m.size() < 2) continue;
    AddressGroup g;
    for (const size_t i : m) g.push_back(keys[i].number);
    std::sort(g.begin(), g.end());
    groups.push_back(std::move(g));
  }
  std::sort(groups.begin(), groups.end(), [](const AddressGroup& l, const AddressGroup& r) { return l[0] < r[0]; });
  return groups;
}

// For each key, the index of the first key of its person group.
std::vector<size_t> person_clusters(const std::vector<DuplicateKey>& keys, std::vector<std::vector<size_t>>* out) {
  std::vector<size_t> root(keys.size());
  std::iota(root.begin(), root.end(), size_t{0});
  // A group's members under its root; an address alone has none listed.
  std::vector<std::vector<size_t>> members(keys.size());
  auto join = [&](size_t a, size_t b) {
    size_t ra = root[a];
    size_t rb = root[b];
    if (ra == rb) return;
    if (members[ra].empty()) members[ra] = {ra};
    if (members[rb].empty()) members[rb] = {rb};
    for (const size_t x : members[ra])
      for (const size_t y : members[rb])
        if (!same_person_name(keys[x], keys[y])) return;
    if (members[ra].size() < members[rb].size()) std::swap(ra, rb);
    for (const size_t y : members[rb]) root[y] = ra;
    members[ra].insert(members[ra].end(), members[rb].begin(), members[rb].end());
    members[rb].clear();
  };
  const std::vector<Pair> pairs = candidate_pairs(keys);
  for (const Pair& p : pairs)
    if (p.strength < 2) join(p.a, p.b);
  // An initial joins a person only when it can stand for one person there:
  // "J Smith" beside John and Jane Smith stays alone.
  std::unordered_map<size_t, std::vector<size_t>> initial_partners;
  for (const Pair& p : pairs) {
    if (p.strength < 2) continue;
    const bool a_initial = keys[p.a].first.size() == 1;
    initial_partners[a_initial ? p.a : p.b].push_back(a_initial ? p.b : p.a);
  }
  std::vector<size_t> initials;
  for (const auto& [i, partners] : initial_partners) initials.push_back(i);
  std::sort(initials.begin(), initials.end(), [&](size_t l, size_t r) { return keys[l].number < keys[r].number; });
  for (const size_t i : initials) {
    std::unordered_set<size_t> people;
    size_t someone = i;
    for (const size_t j : initial_partners[i])
      if (root[j] != root[i]) {
        people.insert(root[j]);
        someone = j;
      }
    if (people.size() == 1) join(i, someone);
  }
  if (out != nullptr) *out = std::move(members);
  return root;
}

}  // namespace

bool same_person_name(const DuplicateKey& a, const DuplicateKey& b, int* strength) {
  int s = 0;
  if (a.last.empty() || a.last != b.last) return false;
  if (a.middle != ' ' && b.middle != ' ' && a.middle != b.middle) return false;
  if (a.middle != b.middle) s = 1;
  if (a.first != b.first) {
    if (a.first.empty() || b.first.empty()) return false;
    if (a.given == b.given) {
      s = std::max(s, 1);
    } else if (a.first.size() == 1 || b.first.size() == 1) {
      const DuplicateKey& initial = a.first.size() == 1 ? a : b;
      const DuplicateKey& full = a.first.size() == 1 ? b : a;
      if (full.first.size() == 1) return false;  // two different initials
      if (initial.first[0] != full.first[0] && initial.first[0] != full.given[0]) return false;
      s = 2;
    } else {
      return false;
    }
  }
  if (strength != nullptr) *strength = s;
  return true;
}

bool same_person(const DuplicateKey& a, const DuplicateKey& b) { return same_person_name(a, b) && place_matches(a, b); }

std::vector<AddressGroup> person_groups(const std::vector<DuplicateKey>& keys) {
  std::vector<std::vector<size_t>> members;
  person_clusters(keys, &members);
  return sorted_groups(keys, members);
}

std::vector<AddressGroup> household_groups(const std::vector<DuplicateKey>& keys) {
  const std::vector<size_t> person = person_clusters(keys, nullptr);
  std::unordered_map<std::string, std::vector<size_t>> doors;
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string door = household_key(keys[i]);
    if (!door.empty()) doors[std::move(door)].push_back(i);
  }
  std::vector<std::vector<size_t>> members;
  for (auto& [door, at] : doors) {
    if (at.size() < 2) continue;
    const size_t first = person[at[0]];
    const bool several = std::any_of(at.begin(), at.end(), [&](size_t i) { return person[i] != first; });
    if (several) members.push_back(std::move(at));
  }
  return sorted_groups(keys, members);
}

std::vector<uint16_t> one_per_household(const std::vector<DuplicateKey>& keys) {
  std::unordered_map<std::string, uint16_t> lowest;
  std::vector<std::string> doors(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    doors[i] = household_key(keys[i]);
    if (doors[i].empty()) continue;
    auto [it, added] = lowest.emplace(doors[i], keys[i].number);
    if (!added) it->second = std::min(it->second, keys[i].number);
  }
  std::vector<uint16_t> kept;
  std::unordered_set<std::string> sent;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (doors[i].empty()) {
      kept.push_back(keys[i].number);
    } else if (lowest[doors[i]] == keys[i].number && sent.insert(doors[i]).second) {
      kept.push_back(keys[i].number);
    }
  }
  return kept;
}
