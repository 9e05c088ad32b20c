#pragma once

#include "util/json/json_fwd.h"

#include <QString>

// Card payment of the membership fee ("fee_credit_state_ok").
struct KvFeeCredit {
    bool registered = false;
    QString label;       // of the registered card
    bool ready = false;  // card payment can be used
    QString note;

    static KvFeeCredit of(const Json& message);
};
