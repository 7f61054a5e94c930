#pragma once

// What the ranking's head asks of its screen.
class RankingHeadDelegate {
public:
    virtual ~RankingHeadDelegate() = default;
    virtual void howAcquireMoreGlod() = 0;
};
