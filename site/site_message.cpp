/*
 * Prefixes a message with the tool's name and prints it to standard error.
 */
#include "site/site_message.h"

#include <iostream>

void Complain(const std::string& text) {
  std::cerr << "tarvelin-site: " << text << "\n";
}
