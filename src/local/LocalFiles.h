#pragma once
// Catalogue and configuration files: filled in by the foundation work.
