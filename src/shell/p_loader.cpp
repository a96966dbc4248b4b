/*
 * Keeps one process-wide map from scene number to loader. Constructors add to it and destructors
 * take away, so a lookup by number finds a loader only while that object lives.
 */
#include "shell/p_loader.h"

// Constant-initialised: null before any dynamic initialiser runs.
std::map<GameNumber, PLoader*>* PLoader::s_loaderMap = nullptr;

PLoader::PLoader(GameNumber number, CreateSceneFn create, AsyncLoadSceneFn preload)
    : number_(number), create_(create), preload_(preload) {
    if (!s_loaderMap) s_loaderMap = new std::map<GameNumber, PLoader*>();
    s_loaderMap->emplace(number, this);
}

PLoader::~PLoader() {
    if (!s_loaderMap) return;
    auto it = s_loaderMap->find(number_);
    // emplace keeps the earlier entry, so a duplicate was never stored and must not erase the
    // winner's.
    if (it != s_loaderMap->end() && it->second == this) s_loaderMap->erase(it);
}

PLoader* PLoader::getLoader(GameNumber number) {
    if (!s_loaderMap) return nullptr;
    auto it = s_loaderMap->find(number);
    return it == s_loaderMap->end() ? nullptr : it->second;
}

const std::map<GameNumber, PLoader*>& PLoader::loaders() {
    static const std::map<GameNumber, PLoader*> empty;
    return s_loaderMap ? *s_loaderMap : empty;
}
