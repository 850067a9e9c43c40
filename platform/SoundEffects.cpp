/*
 * Plays each file through an effect created on first use and kept in a map, since play() returns
 * before the sound has ended.
 */
#include "platform/SoundEffects.h"

#include <QSoundEffect>
#include <QUrl>

namespace ardeno::platform {

SoundEffectPlayer::SoundEffectPlayer() = default;
SoundEffectPlayer::~SoundEffectPlayer() = default;

void SoundEffectPlayer::play(const std::string& file)
{
    std::unique_ptr<QSoundEffect>& effect = effects_[file];
    if (!effect) {
        effect = std::make_unique<QSoundEffect>();
        // The source is set once; later calls reuse the effect.
        effect->setSource(QUrl::fromLocalFile(QString::fromStdString(file)));
    }
    effect->play();
}

} // namespace ardeno::platform
