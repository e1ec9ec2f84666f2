#include "Interruption.h"

#include <csignal> // sigaction, SIGINT, SIGTERM, SIGHUP, sig_atomic_t

namespace
{
constexpr int signauxArret[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t signalArret = 0; // the first of the three that came, 0 before

void noteSignal(int signal)
{
    if (signalArret == 0)
        signalArret = signal;
}
} // namespace

void installeInterruption()
{
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: blocking calls return EINTR
    for (const int signal : signauxArret)
        sigaction(signal, &action, nullptr);
}

int signalRecu()
{
    return signalArret;
}

const char* nomSignal(int signal)
{
    switch (signal)
    {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "?";
    }
}
