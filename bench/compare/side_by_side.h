// Records side by side: the one shape every comparison has, whatever the
// kind of record (runs, scores, deep tours). The records go by names A, B,
// ...; their context is laid out aspect by aspect; and each record after
// the first is paired with the first. A kind of record brings only what
// is its own: the aspects of its context and how two of its records pair.
#pragma once

#include <string>
#include <vector>

// One aspect of the records' context (the CPU, the build, the team, ...),
// its value in each record, and whether they differ.
struct ContextAspect {
    std::string name;
    std::vector<std::string> values; // one per record
    bool differs = false;
};

// The names records put side by side go by: A to Z, then R27, R28, ...
std::vector<std::string> comparisonNames(size_t count);

template <class Record, class Pairing>
struct SideBySide {
    std::vector<std::string> names; // "A", "B", ...
    std::vector<std::string> paths;
    std::vector<Record> records;
    std::vector<ContextAspect> aspects;
    std::vector<Pairing> pairings; // records[1..] against records[0], each with its `other`
};

// The aspect `name` of every record, `value(record)` in words, marked when
// they differ.
template <class Record, class Value>
ContextAspect aspectOf(const char *name, const std::vector<Record> &records, Value value)
{
    ContextAspect a{name, {}, false};
    for (const Record &r : records)
        a.values.push_back(value(r));
    for (const std::string &v : a.values)
        a.differs |= v != a.values[0];
    return a;
}

// Fills `c` from the records: their names, the aspects of their context,
// and every record after the first paired with the first by
// `pair(first, other, firstName, otherName)`.
template <class Record, class Pairing, class Aspects, class Pair>
void setSideBySide(const std::vector<std::string> &paths, const std::vector<Record> &records, Aspects aspects,
                   Pair pair, SideBySide<Record, Pairing> *c)
{
    c->paths = paths;
    c->records = records;
    c->names = comparisonNames(records.size());
    c->aspects = aspects(records);
    for (size_t k = 1; k < records.size(); k++) {
        c->pairings.push_back(pair(records[0], records[k], c->names[0], c->names[k]));
        c->pairings.back().other = k;
    }
}
