/*
 * Tests in order of priority: a full gift wins even outside the task run.
 */
#include "shell/finish_step.h"

FinishStep decideFinish(const FinishState& state) {
    if (state.giftFull) return FinishStep::OpenReward;
    if (!state.taskRun) return FinishStep::Map;
    if (state.firstPassage) return FinishStep::StageFirstFree;
    return state.stars < kStagePrice ? FinishStep::StarsNotEnough : FinishStep::StagePaid;
}
