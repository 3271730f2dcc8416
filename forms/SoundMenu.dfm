object SoundMenu: TSoundMenu
  object SoundPanel: TVxRGBPanel
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
    Text = 'SoundScreen.png'
  end
  object NamesPanel: TVxRGBPanel
    Parent = SoundPanel
    SizeX = 944
    SizeY = 501
    OffsetX = 222
    OffsetY = 141
    Text = 'SoundSongName.png'
  end
  object LightPanel: TVxRGBPanel
    Parent = SoundPanel
    MouseControl = False
    SizeX = 317
    SizeY = 28
    OffsetX = 222
    OffsetY = 141
    Text = 'SoundSelect.png'
  end
  object BtnSelBgm0: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 222
    OffsetY = 141
    Tag = 0
  end
  object BtnSelBgm1: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 222
    OffsetY = 184
    Tag = 1
  end
  object BtnSelBgm2: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 222
    OffsetY = 227
    Tag = 2
  end
  object BtnSelBgm3: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 222
    OffsetY = 270
    Tag = 3
  end
  object BtnSelBgm4: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 222
    OffsetY = 313
    Tag = 4
  end
  object BtnSelBgm5: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 222
    OffsetY = 356
    Tag = 5
  end
  object BtnSelBgm6: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 222
    OffsetY = 399
    Tag = 6
  end
  object BtnSelBgm7: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 222
    OffsetY = 442
    Tag = 7
  end
  object BtnSelBgm8: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 222
    OffsetY = 485
    Tag = 8
  end
  object BtnSelBgm9: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 222
    OffsetY = 528
    Tag = 9
  end
  object BtnSelBgm10: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 222
    OffsetY = 571
    Tag = 10
  end
  object BtnSelBgm11: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 222
    OffsetY = 614
    Tag = 11
  end
  object BtnSelBgm12: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 762
    OffsetY = 141
    Tag = 12
  end
  object BtnSelBgm13: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 762
    OffsetY = 184
    Tag = 13
  end
  object BtnSelBgm14: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 762
    OffsetY = 227
    Tag = 14
  end
  object BtnSelBgm15: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 762
    OffsetY = 270
    Tag = 15
  end
  object BtnSelBgm16: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 762
    OffsetY = 313
    Tag = 16
  end
  object BtnSelBgm17: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 762
    OffsetY = 356
    Tag = 17
  end
  object BtnSelBgm18: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 762
    OffsetY = 399
    Tag = 18
  end
  object BtnSelBgm19: TVxRGBBtn
    Parent = SoundPanel
    AutoSize = False
    SizeX = 404
    SizeY = 28
    OffsetX = 762
    OffsetY = 442
    Tag = 19
  end
  object BtnIxBack: TVxRGBBtn
    Parent = SoundPanel
    SizeX = 40
    SizeY = 40
    OffsetX = 868
    OffsetY = 512
    NumBlock = 5
    Text = 'SoundBtnBack.png'
    PatFocus = 1
    PatSelected = 1
    PatDown = 1
    PatDisable = 1
  end
  object BtnIxPlay: TVxRGBBtn
    Parent = SoundPanel
    SizeX = 40
    SizeY = 40
    OffsetX = 911
    OffsetY = 512
    NumBlock = 5
    Text = 'SoundBtnPlay.png'
    PatFocus = 1
    PatSelected = 1
    PatDown = 1
    PatDisable = 1
  end
  object BtnStop: TVxRGBBtn
    Parent = SoundPanel
    SizeX = 40
    SizeY = 40
    OffsetX = 954
    OffsetY = 512
    NumBlock = 5
    Text = 'SoundBtnStop.png'
    PatFocus = 1
    PatSelected = 1
    PatDown = 1
    PatDisable = 1
  end
  object BtnIxFwd: TVxRGBBtn
    Parent = SoundPanel
    SizeX = 40
    SizeY = 40
    OffsetX = 997
    OffsetY = 512
    NumBlock = 5
    Text = 'SoundBtnNext.png'
    PatFocus = 1
    PatSelected = 1
    PatDown = 1
    PatDisable = 1
  end
  object BtnRepeat: TVxRGBBtn
    Parent = SoundPanel
    SizeX = 24
    SizeY = 24
    OffsetX = 1077
    OffsetY = 525
    NumBlock = 5
    Text = 'SoundBtnOneRep.png'
    PatFocus = 1
    PatSelected = 1
    PatDown = 1
    PatDisable = 1
  end
  object BtnLoop: TVxRGBBtn
    Parent = SoundPanel
    SizeX = 24
    SizeY = 24
    OffsetX = 1103
    OffsetY = 525
    NumBlock = 5
    Text = 'SoundBtnAllRep.png'
    PatFocus = 1
    PatSelected = 1
    PatDown = 1
    PatDisable = 1
  end
  object NumTrack10: TVxRGBNum
    Parent = SoundPanel
    AutoSize = False
    SizeX = 14
    SizeY = 20
    OffsetX = 947
    OffsetY = 564
    Text = 'SoundTimeNum.png'
    Column = 1
  end
  object NumTrack1: TVxRGBNum
    Parent = SoundPanel
    AutoSize = False
    SizeX = 14
    SizeY = 20
    OffsetX = 961
    OffsetY = 564
    Column = 1
  end
  object NumMin: TVxRGBNum
    Parent = SoundPanel
    AutoSize = False
    SizeX = 28
    SizeY = 20
    OffsetX = 1026
    OffsetY = 564
    Column = 2
  end
  object NumSec: TVxRGBNum
    Parent = SoundPanel
    AutoSize = False
    SizeX = 28
    SizeY = 20
    OffsetX = 1080
    OffsetY = 564
    Column = 2
  end
  object BtnEnd: TVxRGBBtn
    Parent = SoundPanel
    SizeX = 160
    SizeY = 40
    OffsetX = 1037
    OffsetY = 618
    NumBlock = 4
    Text = 'SoundBtnExit.png'
    PatFocus = 1
    PatDown = 1
    PatDisable = 1
  end
end
