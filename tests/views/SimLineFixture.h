#pragma once

#include "tests/support/ScenarioLine.h"
#include "widgets/MessageRecorder.h"

#include <QtTest>

// A simulated line put behind the "sim" port for one test, with every message recorded.
struct SimLineFixture : ScenarioLine
{
    using ScenarioLine::ScenarioLine;

    MessageRecorder messages;
};
