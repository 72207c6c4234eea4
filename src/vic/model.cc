/*
 * Looks a model up in the table by exact, case-sensitive name or alias, leaving id untouched on
 * failure.
 */
#include "vic/model.h"

#include <cstring>

bool find_model(const char *name, model_id &id) {
    for (int m = 0; m < model_count; ++m) {
        const chip_model &model = models[m];
        bool found = std::strcmp(name, model.name) == 0;
        // The empty alias is skipped, or an empty name would find the 6567R56A.
        for (const char *alias : model.aliases)
            found = found || (alias[0] != '\0' && std::strcmp(name, alias) == 0);
        if (found) {
            id = static_cast<model_id>(m);
            return true;
        }
    }
    return false;
}
