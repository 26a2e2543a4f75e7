// The crypt ghoul's template hooks.
#include "Templates/Monsters/CryptGhoul/CryptGhoul.h"

namespace grim {

void CryptGhoul::OnInitTemplate() {
    SetAIBrain();
}

}  // namespace grim
