// The heroine's votes and her rank in the school ranking.
#include "data/m_utils.h"
#include "data/m_utils_store.h"
#include "data/votes_template.h"
#include "platform/kv_utils_strings.h"

#include <algorithm>

namespace {

// Counts the heroine: the loop below makes "001" to "019" and she is added as the twentieth.
constexpr int kGirlCount = 20;

int tableVotes(const std::string& id) {
    const VotesTemplate* row = ConfigDataTemplate<VotesTemplate>::Tem(id);
    // A girl without a row still enters the ranking, with 0 votes.
    return row ? row->votes : 0;
}

int rankOfTina(const std::vector<NPCVotesInfo>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].id == MUtils::kTinaId) return int(i) + 1;
    // Ranks start at 1, so 0 means she is not in the list.
    return 0;
}

} // namespace

void MUtils::initTinaVotes() {
    // The table's number serves only until a count has been stored.
    s_tinaVotes = mutils::store().getIntegerForKey(kKeyVotes, tableVotes(kTinaId));
}

std::vector<NPCVotesInfo> MUtils::getNPCVotesInfos() {
    std::vector<NPCVotesInfo> list;
    list.reserve(kGirlCount);
    for (int i = 1; i < kGirlCount; ++i) {
        std::string id = KVUtils::stringAddInt("", i, 3);
        const int votes = tableVotes(id);
        list.push_back({std::move(id), votes});
    }
    // Her running count, not her table row.
    list.push_back({kTinaId, s_tinaVotes});
    // Stable, so equal votes keep the order above and the heroine comes after
    // the girls she only ties with.
    std::stable_sort(list.begin(), list.end(), [](const NPCVotesInfo& a, const NPCVotesInfo& b) {
        return a.votes > b.votes;
    });
    return list;
}

std::vector<std::string> MUtils::getNPCList() {
    std::vector<std::string> ids;
    for (NPCVotesInfo& info : getNPCVotesInfos())
        ids.push_back(std::move(info.id));
    return ids;
}

void MUtils::addTinaVotes(int increase) {
    s_tinaVotesIncrease = increase;
    // Has to come before the votes change, since the list is built from s_tinaVotes.
    s_tinaRankBefore = rankOfTina(getNPCVotesInfos());
    s_tinaVotes = mutils::clampToInt(int64_t(s_tinaVotes) + increase, INT32_MIN, INT32_MAX);
    mutils::store().setIntegerForKey(kKeyVotes, s_tinaVotes);
    flushStore("addTinaVotes");
    s_tinaRankAfter = rankOfTina(getNPCVotesInfos());
    // A smaller rank is better. From 100 votes, 530 more only tie with the girl at 630 and leave
    // rank 20; 531 give rank 19.
    s_bIsRankUp = s_tinaRankAfter < s_tinaRankBefore;
}
