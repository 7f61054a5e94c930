#pragma once

// What the personal centre's head asks of its screen.
class PersonalCenterDelegate {
public:
    virtual ~PersonalCenterDelegate() = default;
    // True: the ranking by own gold; false: by club gold.
    virtual void lookRankingHistory(bool isMyGold) = 0;
    virtual void goLottery() = 0;
    virtual void goExchange() = 0;
    virtual void lookGlodRule() = 0;
};
