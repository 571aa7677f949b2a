/*
 * Puts the texture cache back as it was when the scope opened: the destructor pops entries added
 * since from the front of texlist and texindex, deletes their GL textures unless the id is 0 or
 * still held by an older entry, and restores newid.
 */
#include "cachescope.h"

#include <algorithm>
#include <vector>

#include "glex.h"

cachescope::cachescope() : size(texlist.size()), lastid(newid) {}

cachescope::~cachescope() {
    std::vector<GLuint> added;
    while (texlist.size() > size) {
        added.push_back(static_cast<GLuint>(texlist.front().id));
        texindex.erase(texlist.front().texname);
        texlist.pop_front();
    }
    std::sort(added.begin(), added.end());
    added.erase(std::unique(added.begin(), added.end()), added.end());
    for (GLuint id : added) {
        const bool held = std::any_of(texlist.begin(), texlist.end(),
                                      [&](const texidS& e) { return static_cast<GLuint>(e.id) == id; });
        if (id != 0 && !held) glDeleteTextures(1, &id);
    }
    // Failures give the newest texture name: let the next input see the same one.
    newid = lastid;
}
