/*
 * Fills the votes table with the built-in numbers that the school ranking starts from.
 */
#include "data/votes_template.h"

#include <memory>

void VotesTemplate::InitData() {
    using Table = ConfigDataTemplate<VotesTemplate>;
    if (!Table::beginFill()) return;
    struct Row {
        const char* id;
        const char* name;
        int32_t votes;
        const char* rankImage;
    };
    // Written from most votes to fewest, but the ranking does not rely on it: getNPCVotesInfos
    // looks rows up by id and sorts them itself. The heroine's 100 counts only while the store has
    // no number for her.
    static constexpr Row kRows[] = {
        {"005", "npc005", 49963, "game/rankingnpc/001.png"},
        {"017", "npc017", 45698, "game/rankingnpc/002.png"},
        {"006", "npc006", 38774, "game/rankingnpc/003.png"},
        {"015", "npc015", 35021, ""},
        {"009", "npc009", 32166, ""},
        {"010", "npc010", 28805, ""},
        {"003", "npc003", 25697, ""},
        {"008", "npc008", 23035, ""},
        {"001", "npc001", 20869, ""},
        {"007", "npc007", 18069, ""},
        {"016", "npc016", 15263, ""},
        {"018", "npc018", 13664, ""},
        {"002", "npc002", 11540, ""},
        {"011", "npc011", 9510, ""},
        {"004", "npc004", 8258, ""},
        {"014", "npc014", 6675, ""},
        {"012", "npc012", 4855, ""},
        {"013", "npc013", 2560, ""},
        {"019", "npc019", 630, ""},
        {"020", "tina", 100, ""},
    };
    // The literals are copied into a row of its own, which the table then owns.
    for (const Row& r : kRows)
        Table::insertRow(r.id, std::make_unique<VotesTemplate>(
                                   VotesTemplate{r.id, r.name, r.votes, r.rankImage}));
}
