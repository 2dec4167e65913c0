// Forwards a sight's tool readings into the global script engine's reading bank.
#include "ScriptReadingSink.h"

#include "CInterpreteZol.h"
#include "ScriptGlobals.h"
#include "SightReadingSink.h"

namespace {

class ScriptEngineSink : public SightReadingSink {
public:
    void SetReadingBank(const QString& sight, const QString& tool, const ZkReadings* readings) override
    {
        ScriptEngine.SetReadingBank(sight, tool, readings);
    }
};

}  // namespace

SightReadingSink* ScriptEngineReadingSink()
{
    static ScriptEngineSink sink;
    return &sink;
}
