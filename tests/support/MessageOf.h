#pragma once
#include <QString>
#include <functional>

// The message of the E that the action throws. Anything else thrown passes through, and an
// action that throws nothing gives a text no real message has, so a comparison shows the miss.
template <class E> QString MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const E& e) {
        return e.Message();
    }
    return QStringLiteral("<nothing thrown>");
}
