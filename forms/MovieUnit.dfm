object MovieUnit: TMovieUnit
  object MoviePanel: TVxRGBPanel
    AutoSize = False
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
  end
end
