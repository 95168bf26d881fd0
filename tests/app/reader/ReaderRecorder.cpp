/*
 * Keeps every record in one function-local static state, so the test and a loaded module reach the
 * same object; Reset replaces that state whole.
 */
#include "ReaderRecorder.h"

namespace ReaderRecorder {

namespace {

struct TState {
    TBehaviour Behaviour = TBehaviour::HandBackSame;
    QStringList Events;
    TReceived Received;
    QList<TArticleReading> PlannedVisits;
    std::function<void()> DuringReading;
};

TState &State() {
    static TState state;
    return state;
}

} // namespace

void Reset(TBehaviour behaviour) {
    // Assigning a fresh TState clears events, received values, planned visits and the reading hook
    // together, before the chosen behaviour is set.
    State() = TState{};
    State().Behaviour = behaviour;
}

TBehaviour Behaviour() {
    return State().Behaviour;
}

void Record(const QString &event) {
    // A deep copy: the module's literals go with the module.
    State().Events.append(QString(event.constData(), event.size()));
}

QStringList Events() {
    return State().Events;
}

TReceived &Received() {
    return State().Received;
}

std::function<void()> &DuringReading() {
    return State().DuringReading;
}

QList<TArticleReading> &PlannedVisits() {
    return State().PlannedVisits;
}

} // namespace ReaderRecorder
