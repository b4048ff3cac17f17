#include "formula/dependency_graph.h"

#include <algorithm>
#include <exception>

#include "core/workbook.h"
#include "formula/evaluator.h"
#include "formula/key_index.h"
#include "formula/registry.h"

namespace cellora {

template <typename T>
void SmallSet<T>::insert(const T& x) {
    if (big_) {
        big_->insert(x);
        return;
    }
    if (std::find(small_.begin(), small_.end(), x) != small_.end()) return;
    small_.push_back(x);
    if (small_.size() > Threshold) {
        big_ = std::make_unique<std::unordered_set<T>>(small_.begin(), small_.end());
        small_.clear();
        small_.shrink_to_fit();
    }
}

template <typename T>
void SmallSet<T>::erase(const T& x) {
    if (big_) {
        big_->erase(x);
        return;
    }
    auto it = std::find(small_.begin(), small_.end(), x);
    if (it != small_.end()) {
        *it = small_.back();
        small_.pop_back();
    }
}

template class SmallSet<GlobalKey>;
template class SmallSet<DependencyGraph::RangeGroup*>;

namespace {

constexpr int MaxNameDepth = 8;
constexpr int64_t DenseBlockLimit = 2048;
enum : uint8_t { Unvisited = 0, InProgress = 1, Done = 2 };

struct Collected {
    struct Ref {
        const Text* sheet;  // null when unqualified
        int32_t r1, c1, r2, c2;
    };
    std::vector<Ref> refs;
    std::vector<Text> names;
    bool isVolatile = false;
};

void collectRefs(const FormulaNode& node, Collected& out) {
    switch (node.kind) {
        case NodeKind::Ref:
            out.refs.push_back({node.sheet ? &*node.sheet : nullptr, node.a.r, node.a.c, node.a.r,
                                node.a.c});
            return;
        case NodeKind::Range:
            out.refs.push_back({node.sheet ? &*node.sheet : nullptr, std::min(node.a.r, node.b.r),
                                std::min(node.a.c, node.b.c), std::max(node.a.r, node.b.r),
                                std::max(node.a.c, node.b.c)});
            return;
        case NodeKind::Name: out.names.push_back(node.name); return;
        case NodeKind::Call: {
            const auto& registry = FunctionRegistry::instance();
            const int32_t i = registry.find(node.name.view());
            if (i >= 0 && registry.at(i).isVolatile) out.isVolatile = true;
            for (const auto& child : node.children) collectRefs(child, out);
            return;
        }
        case NodeKind::Unary:
        case NodeKind::Percent:
        case NodeKind::Binary:
            for (const auto& child : node.children) collectRefs(child, out);
            return;
        default: return;
    }
}

}  // namespace

void DependencyGraph::registerCell(const Sheet& sheet, GlobalKey g, const CellRecord& rec) {
    const FormulaAst& ast = rec.f->ast();
    uint32_t slot = depsIndex_.find(g);
    if (slot == KeyIndex::None) {
        if (freeEntries_.empty()) {
            slot = static_cast<uint32_t>(entries_.size());
            entries_.emplace_back();
        } else {
            slot = freeEntries_.back();
            freeEntries_.pop_back();
        }
        depsIndex_.insert(g, slot);
    }
    entries_[slot] = DepsEntry{};
    if (!ast) return;

    Collected found;
    collectRefs(*ast, found);
    // Names the formula uses are at depth 0, names those use at depth 1, and so on. The trees
    // stay alive in the name cache while their references are read below.
    std::vector<FormulaAst> nameTrees;
    std::unordered_set<std::u16string> expanded;
    std::vector<Text> level = std::move(found.names);
    for (int depth = 0; depth <= MaxNameDepth && !level.empty(); ++depth) {
        Collected next;
        for (const Text& name : level) {
            if (!expanded.insert(toLower(name.view())).second) continue;
            const NameRecord* rec2 = wb_.getName(name.view(), &sheet);
            if (!rec2) continue;
            FormulaAst tree = wb_.nameAst(*rec2);
            if (!tree) continue;
            collectRefs(*tree, next);
            nameTrees.push_back(std::move(tree));
        }
        found.refs.insert(found.refs.end(), next.refs.begin(), next.refs.end());
        found.isVolatile = found.isVolatile || next.isVolatile;
        level = std::move(next.names);
    }

    if (found.isVolatile) volatileSet_.insert(g);
    DepsEntry& entry = entries_[slot];
    for (const auto& ref : found.refs) {
        const Sheet* target = ref.sheet ? wb_.sheetByName(ref.sheet->view()) : &sheet;
        if (!target) continue;
        if (ref.r1 == ref.r2 && ref.c1 == ref.c2) {
            const GlobalKey p = globalKeyOf(target->id, cellKeyOf(ref.r1, ref.c1));
            entry.pts.push_back(p);
            pointDeps_[p].insert(g);
            continue;
        }
        RangeGroup* group = addReader(RangeDep{target->id, ref.r1, ref.c1, ref.r2, ref.c2}, g);
        if (std::find(entry.rngs.begin(), entry.rngs.end(), group) == entry.rngs.end()) {
            entry.rngs.push_back(group);
        }
    }
}

DependencyGraph::RangeGroup* DependencyGraph::addReader(const RangeDep& block, GlobalKey g) {
    auto& slot = groups_[BlockKey{block.sheet, block.r1, block.c1, block.r2, block.c2}];
    if (!slot) {
        slot = std::make_unique<RangeGroup>(RangeGroup{block, {}});
        RangeGroup* group = slot.get();
        if (!isTall(block)) {
            for (int32_t band = block.r1 >> 6; band <= block.r2 >> 6; ++band) {
                rangeBuckets_[bucketKey(block.sheet, band)].insert(group);
            }
        } else if (block.c2 - block.c1 >= WideColumns) {
            tallRanges_[block.sheet].wide.insert(group);
        } else {
            TallIndex& tall = tallRanges_[block.sheet];
            for (int32_t c = block.c1; c <= block.c2; ++c) tall.byColumn[c].insert(group);
        }
    }
    slot->formulas.insert(g);
    return slot.get();
}

void DependencyGraph::dropReader(RangeGroup* group, GlobalKey g) {
    group->formulas.erase(g);
    if (!group->formulas.empty()) return;
    const RangeDep& block = group->block;
    if (!isTall(block)) {
        for (int32_t band = block.r1 >> 6; band <= block.r2 >> 6; ++band) {
            auto it = rangeBuckets_.find(bucketKey(block.sheet, band));
            if (it == rangeBuckets_.end()) continue;
            it->second.erase(group);
            if (it->second.empty()) rangeBuckets_.erase(it);
        }
    } else if (auto it = tallRanges_.find(block.sheet); it != tallRanges_.end()) {
        TallIndex& tall = it->second;
        if (block.c2 - block.c1 >= WideColumns) {
            tall.wide.erase(group);
        } else {
            for (int32_t c = block.c1; c <= block.c2; ++c) {
                auto col = tall.byColumn.find(c);
                if (col == tall.byColumn.end()) continue;
                col->second.erase(group);
                if (col->second.empty()) tall.byColumn.erase(col);
            }
        }
        if (tall.wide.empty() && tall.byColumn.empty()) tallRanges_.erase(it);
    }
    groups_.erase(BlockKey{block.sheet, block.r1, block.c1, block.r2, block.c2});
}

void DependencyGraph::unregisterCell(GlobalKey g) {
    const uint32_t slot = depsIndex_.find(g);
    if (slot == KeyIndex::None) return;
    DepsEntry& entry = entries_[slot];
    volatileSet_.erase(g);
    for (GlobalKey p : entry.pts) {
        auto pit = pointDeps_.find(p);
        if (pit == pointDeps_.end()) continue;
        pit->second.erase(g);
        if (pit->second.empty()) pointDeps_.erase(pit);
    }
    for (RangeGroup* group : entry.rngs) dropReader(group, g);
    entry = DepsEntry{};
    depsIndex_.erase(g);
    freeEntries_.push_back(slot);
}

void DependencyGraph::rebuild() {
    depsIndex_.clear();
    entries_.clear();
    freeEntries_.clear();
    pointDeps_.clear();
    rangeBuckets_.clear();
    tallRanges_.clear();
    groups_.clear();
    volatileSet_.clear();
    for (const Sheet* sheet : wb_.sheets()) {
        sheet->cells.forEach([&](int32_t r, int32_t c, const CellRecord& rec) {
            if (rec.hasFormula()) registerCell(*sheet, globalKeyOf(sheet->id, cellKeyOf(r, c)), rec);
        });
    }
}

void DependencyGraph::dependentsOf(GlobalKey g, const std::function<void(GlobalKey)>& visit) const {
    if (auto it = pointDeps_.find(g); it != pointDeps_.end()) it->second.forEach(visit);
    const int32_t sheet = sheetOfGlobal(g);
    const CellKey k = cellOfGlobal(g);
    const int32_t r = rowOfKey(k), c = colOfKey(k);
    auto visitGroup = [&](const RangeGroup* group) {
        if (group->block.contains(sheet, r, c)) group->formulas.forEach(visit);
    };
    if (auto it = rangeBuckets_.find(bucketKey(sheet, r >> 6)); it != rangeBuckets_.end()) {
        it->second.forEach(visitGroup);
    }
    if (auto it = tallRanges_.find(sheet); it != tallRanges_.end()) {
        if (auto col = it->second.byColumn.find(c); col != it->second.byColumn.end()) {
            col->second.forEach(visitGroup);
        }
        it->second.wide.forEach(visitGroup);
    }
}

void DependencyGraph::flush(std::vector<GlobalKey>& pending) {
    if (fullRecalcPending) {
        fullRecalcPending = false;
        pending.clear();
        recalcAll();
        return;
    }
    if (pending.empty() && volatileSet_.empty()) return;
    std::vector<GlobalKey> changed;
    changed.swap(pending);
    if (autoCalc) recalc(changed);
}

void DependencyGraph::recalc(const std::vector<GlobalKey>& changed) {
    std::vector<GlobalKey> dirty, work;
    KeyIndex inDirty(changed.size() + volatileSet_.size());
    auto addDirty = [&](GlobalKey g) {
        if (inDirty.insert(g, static_cast<uint32_t>(dirty.size())) == dirty.size()) {
            dirty.push_back(g);
            work.push_back(g);
        }
    };
    for (GlobalKey g : changed) {
        if (depsIndex_.contains(g)) {
            addDirty(g);
        } else {
            work.push_back(g);  // a changed constant is a source of change, not a cell to evaluate
        }
    }
    for (GlobalKey g : volatileSet_) addDirty(g);
    for (std::size_t i = 0; i < work.size(); ++i) dependentsOf(work[i], addDirty);
    evalDirty(dirty);
}

void DependencyGraph::recalcAll() {
    std::vector<GlobalKey> dirty;
    dirty.reserve(depsIndex_.size());
    for (const Sheet* sheet : wb_.sheets()) {
        sheet->cells.forEach([&](int32_t r, int32_t c, const CellRecord& rec) {
            if (rec.hasFormula()) dirty.push_back(globalKeyOf(sheet->id, cellKeyOf(r, c)));
        });
    }
    evalDirty(dirty);
    wb_.bumpDataVersion();
}

void DependencyGraph::dirtyPrecedents(GlobalKey k, const KeyIndex& index,
                                      const std::vector<GlobalKey>& dirty,
                                      std::vector<uint32_t>& out) {
    const DepsEntry* entry = entryOf(k);
    if (!entry) return;
    for (GlobalKey p : entry->pts) {
        if (uint32_t i = index.find(p); i != KeyIndex::None) out.push_back(i);
    }
    for (const RangeGroup* group : entry->rngs) {
        const RangeDep* d = &group->block;
        const int64_t cells = (int64_t{d->r2} - d->r1 + 1) * (int64_t{d->c2} - d->c1 + 1);
        if (cells <= DenseBlockLimit) {
            for (int32_t r = d->r1; r <= d->r2; ++r) {
                for (int32_t c = d->c1; c <= d->c2; ++c) {
                    const uint32_t i = index.find(globalKeyOf(d->sheet, cellKeyOf(r, c)));
                    if (i != KeyIndex::None) out.push_back(i);
                }
            }
            continue;
        }
        if (!dirtyIndexBuilt_) {
            dirtyBySheet_.clear();
            for (uint32_t i = 0; i < dirty.size(); ++i) {
                const CellKey ck = cellOfGlobal(dirty[i]);
                // Column-major order lets one binary search find a column's run of rows.
                dirtyBySheet_[sheetOfGlobal(dirty[i])].push_back(
                    {int64_t{colOfKey(ck)} * MaxRows + rowOfKey(ck), i});
            }
            for (auto& [id, keys] : dirtyBySheet_) std::sort(keys.begin(), keys.end());
            dirtyIndexBuilt_ = true;
        }
        auto sit = dirtyBySheet_.find(d->sheet);
        if (sit == dirtyBySheet_.end()) continue;
        const auto& keys = sit->second;
        for (int32_t c = d->c1; c <= d->c2; ++c) {
            const int64_t first = int64_t{c} * MaxRows + d->r1, last = int64_t{c} * MaxRows + d->r2;
            auto lo = std::lower_bound(keys.begin(), keys.end(), std::pair<int64_t, uint32_t>{first, 0});
            for (; lo != keys.end() && lo->first <= last; ++lo) out.push_back(lo->second);
            if (lo == keys.end()) break;
            // Jump straight to the next column that has dirty cells.
            const int32_t nextCol = static_cast<int32_t>(lo->first / MaxRows);
            if (nextCol > c + 1) c = nextCol - 1;
        }
    }
}

void DependencyGraph::evalDirty(const std::vector<GlobalKey>& dirty) {
    wb_.bumpCalcGeneration();
    KeyIndex index(dirty.size());
    for (uint32_t i = 0; i < dirty.size(); ++i) index.insert(dirty[i], i);
    std::vector<uint8_t> state(dirty.size(), Unvisited);
    std::vector<bool> circular(dirty.size(), false);
    dirtyIndexBuilt_ = false;

    // Each frame's precedents live in one shared buffer, popped with the frame.
    struct Frame {
        uint32_t pos;
        std::size_t begin, end, next;
    };
    std::vector<Frame> stack;
    std::vector<uint32_t> precedents;
    auto push = [&](uint32_t pos) {
        state[pos] = InProgress;
        const std::size_t begin = precedents.size();
        dirtyPrecedents(dirty[pos], index, dirty, precedents);
        stack.push_back(Frame{pos, begin, precedents.size(), begin});
    };
    for (uint32_t start = 0; start < dirty.size(); ++start) {
        if (state[start] != Unvisited) continue;
        push(start);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next < top.end) {
                const uint32_t p = precedents[top.next++];
                if (state[p] == Unvisited) {
                    push(p);
                } else if (state[p] == InProgress) {
                    for (std::size_t i = stack.size(); i-- > 0;) {
                        circular[stack[i].pos] = true;
                        if (stack[i].pos == p) break;
                    }
                }
                continue;
            }
            const uint32_t pos = top.pos;
            precedents.resize(top.begin);
            stack.pop_back();
            state[pos] = Done;
            evalFormulaCell(dirty[pos], circular[pos]);
        }
    }
}

void DependencyGraph::evalFormulaCell(GlobalKey g, bool circular) {
    const int32_t sheetId = sheetOfGlobal(g);
    if (!lastSheet_ || lastSheet_->id != sheetId) lastSheet_ = wb_.sheetById(sheetId);
    Sheet* sheet = lastSheet_;
    if (!sheet) return;
    const CellKey k = cellOfGlobal(g);
    const int32_t r = rowOfKey(k), c = colOfKey(k);
    const CellRecord* rec = sheet->get(r, c);
    if (!rec || !rec->hasFormula()) return;
    Value v;
    if (circular) {
        v = Value::error(ErrorCode::Circ);
    } else if (const FormulaAst& ast = rec->f->ast(); !ast) {
        v = Value::error(ErrorCode::Name);
    } else {
        try {
            v = evaluateForCell(*ast, EvalContext{wb_, sheet, r, c});
        } catch (const std::exception&) {
            v = Value::error(ErrorCode::Value);
        }
    }
    sheet->cells.storeComputedValue(r, c, std::move(v));
}

}  // namespace cellora
