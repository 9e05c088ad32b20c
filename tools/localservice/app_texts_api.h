#pragma once

#include "localservice/http_side.h"

// The guide boxes of the login screen, on the correspondence API: "/api/mail/app_texts"
// answers without login, with a few lines that say which service the client reached.
// Tests script other answers through the fault script.
class AppTextsApi {
public:
    explicit AppTextsApi(HttpSide& side);

private:
    static LocalAnswer _appTexts(const LocalRequest& request);
};
