#pragma once
#include "core/uObserver.h"
#include <cstdint>
#include <utility>
#include <vector>

// An observer, active from the start, that keeps every notification it gets in order: the
// subject that sent it and its code.
class CodeRecorder : public TObserver {
public:
    std::vector<TSubject*> Subjects;
    std::vector<int32_t> Codes;

    CodeRecorder() { SetActive(true); }
    void Update(TSubject* subject, int32_t code) override
    {
        Subjects.push_back(subject);
        Codes.push_back(code);
    }

    int Count() const { return static_cast<int>(Codes.size()); }
    void Clear()
    {
        Subjects.clear();
        Codes.clear();
    }
    // The codes since the last call, so each step of a test sees only its own.
    std::vector<int32_t> Take()
    {
        Subjects.clear();
        return std::exchange(Codes, {});
    }
};
