// Defines one global integer, set to zero, and nothing else.
int velmor_app_placeholder = 0;
