#pragma once
// What the service's tests share: the effects made in an in-process host, the service's log lines,
// and grade texts of each kind.

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/link/ClipRecord.hpp"
#include "core/link/LinkGradeFiles.hpp"
#include "core/model/Flow.hpp"
#include "core/model/Uuid.hpp"
#include "platform/fxplug/FxTileableEffect.hpp"
#include "plugin/ServiceEffects.hpp"
#include "plugin/ServiceLog.hpp"
#include "tools/fxhost/EffectInstance.hpp"
#include "tools/fxhost/HostActions.hpp"
#include "tools/fxhost/ServiceLibrary.hpp"

namespace service_tests {

// The service's log lines while the object lives.
class LogCapture {
public:
    LogCapture()
    {
        ServiceLog::setSink([this](const std::string& line) {
            const std::lock_guard lock(m_mutex);
            m_lines.push_back(line);
        });
    }
    ~LogCapture() { ServiceLog::setSink({}); }

    std::vector<std::string> lines() const
    {
        const std::lock_guard lock(m_mutex);
        return m_lines;
    }
    size_t count(std::string_view part) const
    {
        const auto all = lines();
        return size_t(std::count_if(all.begin(), all.end(),
                                    [part](const std::string& line) { return line.find(part) != std::string::npos; }));
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

inline const platform::fxplug::FxEffectClass& effectClass(std::string_view name)
{
    for (const auto& effect : ServiceEffects::classes())
        if (name == effect.className)
            return effect;
    throw fxhost::HostError("no effect class " + std::string(name));
}

inline std::unique_ptr<fxhost::EffectInstance> makeEffect(std::string_view name, fxhost::HostOptions options = {})
{
    return std::make_unique<fxhost::EffectInstance>(effectClass(name), options);
}

inline std::string newInstance() { return Uuid::random().string(); }

inline Grade neutralGrade() { return Grade(); }

// A grade with one flow of its own exposure: it compiles to a program.
inline Grade programGrade(double exposure = 0.5)
{
    Grade grade;
    Flow flow;
    flow.name = "Node 1";
    flow.tools = {json::storedName(CorrectionStage::exposure)};
    flow.settings.exposure = exposure;
    grade.flows = std::vector<Flow>{flow};
    return grade;
}

// The same with a sharpen node: a program with a spatial pass.
inline Grade spatialGrade()
{
    Grade grade = programGrade();
    Flow flow;
    flow.name = "Node 2";
    flow.tools = {Flow::sharpen};
    flow.settings.sharpen = SharpenSettings();
    grade.flows->push_back(flow);
    return grade;
}

inline std::string text(const Grade& grade) { return FinalCutLink::encode(grade).value(); }

inline ClipRecord clipAt(double start, double duration, const Grade& grade)
{
    ClipRecord clip;
    clip.id = Uuid::random();
    clip.name = "clip";
    clip.grade = grade;
    clip.sourceIn = 0.0;
    clip.sourceDuration = duration;
    clip.timelineStart = start;
    return clip;
}

// A text parameter's value, and the host's (the user's) change of a parameter.
inline std::string valueOf(fxhost::EffectInstance& effect, uint32_t id)
{
    return std::get<std::string>(effect.parameters().parameter(id)->value);
}

inline void set(fxhost::EffectInstance& effect, uint32_t id, const fxhost::ParameterValue& value)
{
    std::string why;
    ASSERT_TRUE(effect.parameters().assign(id, value, why)) << why;
}

} // namespace service_tests
