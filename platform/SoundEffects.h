#pragma once
// The desktop's sound output for the program's sound player (core/Screening.h): each file is
// played asynchronously through QSoundEffect, one effect kept per file.

#include "core/Screening.h"

#include <map>
#include <memory>

class QSoundEffect;

namespace ardeno::platform {

class SoundEffectPlayer : public SoundPlayer {
public:
    SoundEffectPlayer();
    ~SoundEffectPlayer() override;
    void play(const std::string& file) override;

private:
    std::map<std::string, std::unique_ptr<QSoundEffect>> effects_;
};

} // namespace ardeno::platform
