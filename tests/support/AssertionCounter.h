#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/**
    Counts the framework's assertion failures while an instance is alive, on any thread.

    Assertions reach the logger only where they are compiled in: in debug builds, and where
    JUCE_LOG_ASSERTIONS is set (the sanitizer build sets it). Elsewhere assertionsAreLive is
    false and nothing can be counted.
*/
class ScopedAssertionCounter : private juce::Logger
{
public:
   #if JUCE_LOG_ASSERTIONS || JUCE_DEBUG
    static constexpr bool assertionsAreLive = true;
   #else
    static constexpr bool assertionsAreLive = false;
   #endif

    ScopedAssertionCounter() : previous (juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger (this);
    }

    ~ScopedAssertionCounter() override
    {
        juce::Logger::setCurrentLogger (previous);
    }

    int count() const noexcept { return failures.load(); }

private:
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
            ++failures;
        else
            juce::Logger::outputDebugString (message);
    }

    juce::Logger* previous;
    std::atomic<int> failures { 0 };
};
