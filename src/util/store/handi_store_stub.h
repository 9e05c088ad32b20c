#pragma once

#include <QString>

#include <optional>

// The member's last handicap reduction of a lesson reservation, and whether a teacher
// accepts reductions, in the local store under "kv_handi_down_" and "kv_handi_down_pro_"
// followed by the lesson home's user id.
namespace handi_store_stub {

void saveHandiDown(const QString& userId, int n);
// The stored number; nullopt when missing, empty or not an integer text.
std::optional<int> loadHandiDown(const QString& userId);
void saveHandiDownPro(const QString& userId, bool accepts);

}  // namespace handi_store_stub
