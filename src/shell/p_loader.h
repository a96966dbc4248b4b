#pragma once
// The registry of scenes: one loader per GameNumber, giving the function that
// builds the scene's node and the one that starts its background preloading.
// Every scene class owns one static PLoader, so scenes register themselves
// during static initialisation, in whatever order the linker chose:
//
//     // p002.h
//     class P002 : public ... {
//       public:
//         static eng::Node* createSceneNode(void* param);
//         static void asyncLoadSceneResource();
//         static PLoader s_loader;
//     };
//     // p002.cpp
//     PLoader P002::s_loader(kGameSpa, &P002::createSceneNode, &P002::asyncLoadSceneResource);
//
// The first registration of a number wins. A loader that goes away (a test's
// local one) takes its registration with it. Scene changes use the registry
// through Loading::gotoScene. Engine thread only, apart from the static
// initialisers.
#include "shell/game_number.h"

#include <map>

namespace eng {
class Node;
}

class PLoader {
  public:
    // Builds the scene's node (autoreleased) for the opaque parameter.
    using CreateSceneFn = eng::Node* (*)(void* param);
    // Queues the scene's background preloading; may be null.
    using AsyncLoadSceneFn = void (*)();

    PLoader(GameNumber number, CreateSceneFn create, AsyncLoadSceneFn preload);
    ~PLoader();
    PLoader(const PLoader&) = delete;
    PLoader& operator=(const PLoader&) = delete;

    GameNumber getGameNumber() const { return number_; }
    CreateSceneFn getCreateSceneSelector() const { return create_; }
    AsyncLoadSceneFn getAsyncLoadSceneSelector() const { return preload_; }

    // The registered loader of the number, or null.
    static PLoader* getLoader(GameNumber number);
    // Every registered loader by number (empty before the first registration).
    static const std::map<GameNumber, PLoader*>& loaders();

  private:
    // Made by the first registration and never destroyed, so registrations from
    // any static initialiser, and removals from any static destructor, find it.
    static std::map<GameNumber, PLoader*>* s_loaderMap;

    GameNumber number_;
    CreateSceneFn create_;
    AsyncLoadSceneFn preload_;
};
