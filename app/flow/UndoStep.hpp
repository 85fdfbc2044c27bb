#pragma once
// One step of the undo history: the state that restoring it puts back, either one clip's grade or
// every clip record together with the group list.

#include <optional>
#include <variant>
#include <vector>

#include "core/link/ClipGroup.hpp"
#include "core/link/ClipRecord.hpp"
#include "core/model/Grade.hpp"
#include "core/model/Uuid.hpp"

struct UndoStep {
    struct GradeState {
        Uuid clip;
        Grade grade;
    };
    struct GroupsState {
        std::vector<ClipRecord> clips;
        std::optional<std::vector<ClipGroup>> groups;
    };
    std::variant<GradeState, GroupsState> state;

    static UndoStep grade(const Uuid& clip, Grade grade) { return {GradeState{clip, std::move(grade)}}; }
    static UndoStep groups(std::vector<ClipRecord> clips, std::optional<std::vector<ClipGroup>> groups)
    {
        return {GroupsState{std::move(clips), std::move(groups)}};
    }

    // The clip of a grade step; none for a groups step.
    std::optional<Uuid> clip() const
    {
        if (const auto* g = std::get_if<GradeState>(&state))
            return g->clip;
        return std::nullopt;
    }
};
