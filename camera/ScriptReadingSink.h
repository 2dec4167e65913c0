// The reading sink every sight view publishes into: the run's project script engine.
#pragma once

class SightReadingSink;

/// The sink over the global script engine; lives for the whole program. Thread: as the sink's.
SightReadingSink* ScriptEngineReadingSink();
